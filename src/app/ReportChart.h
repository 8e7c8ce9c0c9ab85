// The Chart tab: the current report's benchmark totals per precision as bars, drawn by the
// same chart code as vemrix-cli compare --plot, laid out anew for the width of its pane.
#pragma once

#include <QWidget>

#include <vector>

#include "chart/BarChart.h"
#include "report/ReportModel.h"

// One bar per candidate and precision, in report order: its fastest total in the report, or
// a failed bar when it has failure lines only. Validation lines have no total and stay out.
TChartData ReportChartData(const std::vector<TReportEntry>& Report);

class TReportChart final : public QWidget {
 public:
  explicit TReportChart(QWidget* Parent);

  void ShowData(TChartData Data);
  const TChartData& Data() const { return Shown; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int Width) const override;

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  TChartData Shown;
};
