// The report control: a read-only plain-text view of the report's lines, with the five tab
// stops its columns rely on. The report model is the store; this only displays it.
#pragma once

#include <QTextBlockFormat>
#include <QTextEdit>

#include <atomic>

class QPrinter;
class TReportModel;

class TReportView : public QTextEdit {
  Q_OBJECT

 public:
  // Follows Report's changes; until the first ShowReport after one it holds its design text.
  TReportView(TReportModel& Report, QWidget* Parent);

  // The stops at 100, 150, 175, 210 and 245 points, for every paragraph shown.
  void SetTabStops();
  // Puts the report's lines into the control when they have changed, the newest in sight
  // while the control showed the end before.
  void ShowReport();
  // The whole report, paginated over the printer's page, in PrintedPointSize.
  void PrintReport(QPrinter& Printer);

  static constexpr double PrintedPointSize = 9;

 private:
  void ReportChanged();
  void ApplyParagraphs();

  const TReportModel& Report;
  // The paragraph format of the report's lines: the five tab stops.
  QTextBlockFormat Paragraphs;
  std::atomic<bool> Stale = false;
};
