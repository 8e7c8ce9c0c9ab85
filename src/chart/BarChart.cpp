#include "chart/BarChart.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QSvgGenerator>

#include <cmath>

#include "chart/BarChartPainter.h"
#include "chart/QtNotices.h"

// The application object made below lives to the end of the process, and with it what the font
// configuration library holds, which LeakSanitizer would report in a sanitizer build. Only
// LeakSanitizer reads this; weak, so that a program with its own list (vemrix's) keeps that.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// Text needs a font database, which only a QGuiApplication provides. The window has one; a
// program without, such as vemrix-cli, gets one on the offscreen platform, which needs no
// display. It lives to the end of the process, as Qt expects of the application object.
void MakeSurePaintingCanStart()
{
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  if (QCoreApplication::instance())
    throw TChartError("drawing a chart needs a QGuiApplication, not a QCoreApplication");
  static int Argc = 3;
  static char Program[] = "vemrix", PlatformOption[] = "-platform", Offscreen[] = "offscreen";
  static char* Argv[] = {Program, PlatformOption, Offscreen, nullptr};
  SilenceRuntimeDirectoryNotice();
  new QGuiApplication(Argc, Argv);
}

std::string BytesOf(const QByteArray& Bytes)
{
  return std::string(Bytes.constData(), static_cast<size_t>(Bytes.size()));
}

std::string RenderSvg(const TChartData& Data, QSizeF Size)
{
  QBuffer Buffer;
  QSvgGenerator Generator;
  Generator.setOutputDevice(&Buffer);
  Generator.setSize(Size.toSize());
  Generator.setViewBox(QRectF(QPointF(0, 0), Size));
  Generator.setTitle(QString::fromStdString(Data.Title));
  Generator.setDescription(QStringLiteral("Grouped bars of benchmark totals per precision, by vemrix-cli compare"));
  QPainter Painter;
  if (!Painter.begin(&Generator)) throw TChartError("the SVG generator could not start");
  Painter.fillRect(QRectF(QPointF(0, 0), Size), Qt::white);
  PaintBarChart(Painter, Data);
  Painter.end();
  return BytesOf(Buffer.data());
}

std::string RenderPng(const TChartData& Data, QSizeF Size)
{
  // Twice the chart's pixels, so that it stays sharp on a high-density screen and in print.
  constexpr int Density = 2;
  QImage Image(Size.toSize() * Density, QImage::Format_RGB32);
  if (Image.isNull()) throw TChartError("no memory for an image of the chart");
  Image.setDevicePixelRatio(Density);
  Image.fill(Qt::white);
  QPainter Painter(&Image);
  PaintBarChart(Painter, Data);
  Painter.end();
  QBuffer Buffer;
  Buffer.open(QIODevice::WriteOnly);
  if (!Image.save(&Buffer, "PNG")) throw TChartError("the chart could not be encoded as PNG");
  return BytesOf(Buffer.data());
}

}  // namespace

std::string RenderBarChart(const TChartData& Data, TChartFileFormat Format)
{
  MakeSurePaintingCanStart();
  const QSizeF Size = BarChartSize(Data);
  return Format == TChartFileFormat::Svg ? RenderSvg(Data, Size) : RenderPng(Data, Size);
}
