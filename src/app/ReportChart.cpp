/*
 * Turns the report's entries into chart points and shows them in a widget whose height follows its
 * width. ReportChartData folds the entries into one point per precision and candidate, ShowData
 * stores such data, and the size hints, heightForWidth and paintEvent work from what is stored.
 * Measuring and drawing bars is left to the chart code; without points a fixed size and a line of
 * text stand in.
 */
#include "app/ReportChart.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "chart/BarChartPainter.h"

TChartData ReportChartData(const std::vector<TReportEntry>& Report)
{
  TChartData Data;
  Data.Title = "Benchmark totals of the report (lower is faster)";
  Data.ValueAxisLabel = "total: score 1 + score 2, the fastest of the report's results";
  for (const TReportEntry& Entry : Report) {
    const TReportLine* Line = Entry.Record();
    if (!Line || Line->Kind == TReportLine::TKind::Validation) continue;
    const std::string Precision = PrecisionWord(Line->Precision);
    // No total marks a failure; a later result for the same candidate can still fill it in.
    const std::optional<double> Total =
        Line->Kind == TReportLine::TKind::Result ? std::optional<double>(Line->Total) : std::nullopt;
    const auto Same = std::find_if(Data.Points.begin(), Data.Points.end(), [&](const TChartPoint& Point) {
      return Point.Precision == Precision && Point.Candidate == Line->Name;
    });
    // For one candidate, a failure, then 5.0, 4.0 and 6.0 leave a single point with 4.0; a failure
    // after a total changes nothing.
    if (Same == Data.Points.end()) Data.Points.push_back({Precision, Line->Name, "this report", Total});
    else if (Total && (!Same->Total || *Total < *Same->Total)) Same->Total = Total;
  }
  return Data;
}

namespace {

// Without bars there is only the line that says so.
constexpr QSize NoBarsSize{320, 40};

}  // namespace

TReportChart::TReportChart(QWidget* Parent) : QWidget(Parent)
{
  setObjectName(QStringLiteral("ReportChart"));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  // As wide as its pane, as high as the bars need at that width.
  QSizePolicy Policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  Policy.setHeightForWidth(true);
  setSizePolicy(Policy);
}

void TReportChart::ShowData(TChartData Data)
{
  Shown = std::move(Data);
  // The size hints depend on the data, so the layout must ask for them again; update alone would
  // repaint at the old size.
  updateGeometry();
  update();
}

QSize TReportChart::minimumSizeHint() const
{
  if (Shown.Points.empty()) return {NoBarsSize.width() / 2, NoBarsSize.height()};
  // The narrowest width at which names, bars and totals still fit beside each other.
  const QSizeF Narrowest = BarChartSize(Shown, 0);
  // Rounded up, since dropping the fraction would leave the chart short of room: 200.2 becomes
  // 201.
  return {int(std::ceil(Narrowest.width())), int(std::ceil(Narrowest.height()))};
}

QSize TReportChart::sizeHint() const
{
  if (Shown.Points.empty()) return NoBarsSize;
  const QSizeF Size = BarChartSize(Shown);
  return {int(std::ceil(Size.width())), int(std::ceil(Size.height()))};
}

bool TReportChart::hasHeightForWidth() const { return true; }

int TReportChart::heightForWidth(int Width) const
{
  if (Shown.Points.empty()) return NoBarsSize.height();
  return int(std::ceil(BarChartSize(Shown, Width).height()));
}

void TReportChart::paintEvent(QPaintEvent*)
{
  QPainter Painter(this);
  Painter.setRenderHint(QPainter::Antialiasing);
  if (Shown.Points.empty()) {
    Painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     QStringLiteral("No benchmark results in the report yet."));
    return;
  }
  // Takes the current width, so the bars are laid out anew after a resize.
  PaintBarChart(Painter, Shown, width());
}
