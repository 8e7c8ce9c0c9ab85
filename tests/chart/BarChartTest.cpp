// Bar charts as files: the SVG is well-formed and holds one bar per candidate and machine, as
// long as its total on one axis for all precisions, a legend beside each panel, and failed and
// missing runs labelled in their machine's colour; one panel drawn alone keeps the scale of all;
// the PNG decodes at twice the chart's size; laid out for any width, the chart draws nothing
// outside the size it gives.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>
#include <stack>

#include "chart/BarChart.h"
#include "chart/BarChartPainter.h"

namespace {

// Two precisions, three machines; Yonah failed B, Merom has no line of C.
TChartData Sample()
{
  TChartData Data;
  Data.Title = "Totals";
  Data.ValueAxisLabel = "total (lower is faster)";
  const auto Add = [&](const char* Precision, const char* Candidate, const char* Machine, std::optional<double> Total) {
    Data.Points.push_back({Precision, Candidate, Machine, Total});
  };
  Add("Extended", "A", "Dothan", 100);
  Add("Extended", "A", "Yonah", 50);
  Add("Extended", "A", "Merom", 25);
  Add("Extended", "B", "Dothan", 200);
  Add("Extended", "B", "Yonah", std::nullopt);
  Add("Extended", "B", "Merom", 400);
  Add("Double", "C", "Dothan", 300);
  Add("Double", "C", "Yonah", 150);
  Data.Points.push_back({"Double", "C", "Merom", std::nullopt, true});
  return Data;
}

struct TSvgRect {
  double Width, Height;
};

struct TSvgText {
  std::string Text, Fill;
  bool operator==(const TSvgText&) const = default;
};

// Every <rect> by its fill colour, and every text with its colour: QSvgGenerator sets the fill
// on the group around them.
std::map<std::string, std::vector<TSvgRect>> RectsByFill(const std::string& Svg, std::vector<TSvgText>& Texts)
{
  std::map<std::string, std::vector<TSvgRect>> Rects;
  QXmlStreamReader Reader(QByteArray::fromStdString(Svg));
  std::stack<std::string> Fills;
  Fills.push("none");
  while (!Reader.atEnd()) {
    Reader.readNext();
    if (Reader.isStartElement()) {
      const auto Attributes = Reader.attributes();
      const std::string Fill =
          Attributes.hasAttribute("fill") ? Attributes.value("fill").toString().toStdString() : Fills.top();
      Fills.push(Fill);
      if (Reader.name() == u"rect")
        Rects[Fill].push_back({Attributes.value("width").toDouble(), Attributes.value("height").toDouble()});
      if (Reader.name() == u"text") {
        Texts.push_back({Reader.readElementText().simplified().toStdString(), Fill});
        Fills.pop();  // the reader has consumed the element's end
      }
    } else if (Reader.isEndElement()) {
      Fills.pop();
    }
  }
  EXPECT_FALSE(Reader.hasError()) << Reader.errorString().toStdString();
  return Rects;
}

TEST(BarChartTest, TheSvgHoldsOneBarPerCandidateAndMachineAsLongAsItsTotal)
{
  const std::string Svg = RenderBarChart(Sample(), TChartFileFormat::Svg);
  std::vector<TSvgText> Texts;
  const auto Rects = RectsByFill(Svg, Texts);

  const auto BarsOf = [&](size_t Machine) {
    const auto Found = Rects.find(ChartSeriesColour(Machine).name().toStdString());
    return Found == Rects.end() ? std::vector<TSvgRect>() : Found->second;
  };
  const std::vector<TSvgRect> Dothan = BarsOf(0), Yonah = BarsOf(1), Merom = BarsOf(2);
  ASSERT_EQ(Dothan.size(), 3u);  // A, B, C
  ASSERT_EQ(Yonah.size(), 2u);   // A, C: its failure of B has no bar
  ASSERT_EQ(Merom.size(), 2u);   // A, B
  // All bars share one scale, across the precisions too: Dothan's B is twice its A, Merom's A
  // a quarter, Dothan's C of the other panel three times.
  EXPECT_NEAR(Dothan[1].Width / Dothan[0].Width, 2.0, 1e-3);
  EXPECT_NEAR(Yonah[0].Width / Dothan[0].Width, 0.5, 1e-3);
  EXPECT_NEAR(Merom[0].Width / Dothan[0].Width, 0.25, 1e-3);
  EXPECT_NEAR(Merom[1].Width / Dothan[0].Width, 4.0, 1e-3);
  EXPECT_NEAR(Dothan[2].Width / Dothan[0].Width, 3.0, 1e-3);
  // Every bar is as thick as the others.
  for (const auto& Bars : {Dothan, Yonah, Merom})
    for (const TSvgRect& Bar : Bars) EXPECT_DOUBLE_EQ(Bar.Height, Dothan[0].Height);

  const auto Count = [&](const std::string& Text) {
    return std::count_if(Texts.begin(), Texts.end(), [&](const TSvgText& Shown) { return Shown.Text == Text; });
  };
  for (const char* Text : {"Totals", "Extended", "Double", "total (lower is faster)", "400"})
    EXPECT_GE(Count(Text), 1) << Text;
  for (const char* Machine : {"Dothan", "Yonah", "Merom"}) EXPECT_EQ(Count(Machine), 2) << "a legend per panel";
  // Where a bar is not there, its machine's colour says whose it is.
  const auto Colour = [](size_t Machine) { return ChartSeriesColour(Machine).name().toStdString(); };
  EXPECT_NE(std::find(Texts.begin(), Texts.end(), TSvgText{"failed", Colour(1)}), Texts.end());
  EXPECT_NE(std::find(Texts.begin(), Texts.end(), TSvgText{"missing", Colour(2)}), Texts.end());
  EXPECT_EQ(Count("failed") + Count("missing"), 2);
}

TEST(BarChartTest, OnePanelDrawnAloneKeepsTheWidthAndScaleOfAll)
{
  std::vector<TSvgText> AllTexts, AloneTexts;
  const auto All = RectsByFill(RenderBarChart(Sample(), TChartFileFormat::Svg), AllTexts);
  TChartData Double = Sample();
  Double.OnlyPanel = "Double";
  const auto Alone = RectsByFill(RenderBarChart(Double, TChartFileFormat::Svg), AloneTexts);
  const std::string Dothan = ChartSeriesColour(0).name().toStdString();
  ASSERT_EQ(Alone.at(Dothan).size(), 1u);  // C alone
  EXPECT_DOUBLE_EQ(Alone.at(Dothan)[0].Width, All.at(Dothan)[2].Width);
  EXPECT_DOUBLE_EQ(BarChartSize(Double).width(), BarChartSize(Sample()).width());
  EXPECT_LT(BarChartSize(Double).height(), BarChartSize(Sample()).height());
  EXPECT_TRUE(std::none_of(AloneTexts.begin(), AloneTexts.end(), [](const TSvgText& T) { return T.Text == "A"; }))
      << "the Extended panel's candidates are not drawn";
}

TEST(BarChartTest, ThePngDecodesAtTwiceTheChartsSize)
{
  const std::string Png = RenderBarChart(Sample(), TChartFileFormat::Png);
  QImage Image;
  ASSERT_TRUE(Image.loadFromData(QByteArray::fromStdString(Png), "PNG"));
  EXPECT_EQ(Image.size(), BarChartSize(Sample()).toSize() * 2);
  // Dothan's colour is on it, not only the white ground.
  bool Found = false;
  for (int Y = 0; Y < Image.height() && !Found; ++Y)
    for (int X = 0; X < Image.width() && !Found; ++X) Found = Image.pixelColor(X, Y) == ChartSeriesColour(0);
  EXPECT_TRUE(Found);
}

// The rectangle that holds every pixel Image has that is not white.
QRect InkBounds(const QImage& Image)
{
  QRect Ink;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      if (Image.pixel(X, Y) != qRgb(255, 255, 255)) Ink |= QRect(X, Y, 1, 1);
  return Ink;
}

TEST(BarChartTest, LaidOutForAWidthTheChartTakesItAndDrawsNothingOutsideItsSize)
{
  // Long titles, the longest candidate name, and a total with many digits at the axis's end.
  TChartData Data = Sample();
  Data.Title = "Benchmark totals of the report (lower is faster), three machines compared";
  Data.ValueAxisLabel = "total: score 1 + score 2, the fastest of the report's results";
  Data.Points.push_back({"Single", "Vemrix_TOV_IA32_1", "Dothan", 1234567});
  // Drawing a file first makes the application object that painting text needs.
  ASSERT_FALSE(RenderBarChart(Data, TChartFileFormat::Svg).empty());
  const double Narrowest = BarChartSize(Data, 0).width();
  EXPECT_GT(Narrowest, 200);
  EXPECT_LT(Narrowest, 370);
  for (const double Width : {0.0, 250.0, 370.0, 960.0, 1800.0}) {
    SCOPED_TRACE(Width);
    const QSizeF Size = BarChartSize(Data, Width);
    EXPECT_DOUBLE_EQ(Size.width(), std::max(Width, Narrowest));
    // Drawn on an image larger than the chart: any ink beyond its size would be cut in a pane
    // of that size.
    QImage Image((Size + QSizeF(200, 200)).toSize(), QImage::Format_RGB32);
    Image.fill(Qt::white);
    QPainter Painter(&Image);
    PaintBarChart(Painter, Data, Width);
    Painter.end();
    const QRect Ink = InkBounds(Image);
    EXPECT_LE(Ink.right(), Size.width());
    EXPECT_LE(Ink.bottom(), Size.height());
    EXPECT_GT(Ink.right(), Size.width() * 0.8);  // and it uses the width it was given
  }
}

}  // namespace
