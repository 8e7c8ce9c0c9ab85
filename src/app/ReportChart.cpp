#include "app/ReportChart.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "chart/BarChartPainter.h"
#include "report/ReportLine.h"

TChartData ReportChartData(const std::vector<std::string>& ReportLines)
{
  TChartData Data;
  Data.Title = "Benchmark totals of the report (lower is faster)";
  Data.ValueAxisLabel = "total: score 1 + score 2, the fastest of the report's results";
  for (const std::string& Text : ReportLines) {
    const std::optional<TReportLine> Line = TReportLine::Parse(Text);
    if (!Line || Line->Kind == TReportLine::TKind::Validation) continue;
    const std::string Precision = PrecisionWord(Line->Precision);
    const std::optional<double> Total =
        Line->Kind == TReportLine::TKind::Result ? std::optional<double>(Line->Total) : std::nullopt;
    const auto Same = std::find_if(Data.Points.begin(), Data.Points.end(), [&](const TChartPoint& Point) {
      return Point.Precision == Precision && Point.Candidate == Line->Name;
    });
    if (Same == Data.Points.end()) Data.Points.push_back({Precision, Line->Name, "this report", Total});
    else if (Total && (!Same->Total || *Total < *Same->Total)) Same->Total = Total;
  }
  return Data;
}

TReportChart::TReportChart(QWidget* Parent) : QWidget(Parent)
{
  setObjectName(QStringLiteral("ReportChart"));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
}

void TReportChart::ShowData(TChartData Data)
{
  Shown = std::move(Data);
  // Without bars there is only the line that says so.
  const QSizeF Size = Shown.Points.empty() ? QSizeF(320, 40) : BarChartSize(Shown);
  setMinimumSize(int(std::ceil(Size.width())), int(std::ceil(Size.height())));
  resize(minimumSize());
  update();
}

QSize TReportChart::sizeHint() const { return minimumSize(); }

void TReportChart::paintEvent(QPaintEvent*)
{
  QPainter Painter(this);
  Painter.setRenderHint(QPainter::Antialiasing);
  if (Shown.Points.empty()) {
    Painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     QStringLiteral("No benchmark results in the report yet."));
    return;
  }
  PaintBarChart(Painter, Shown);
}
