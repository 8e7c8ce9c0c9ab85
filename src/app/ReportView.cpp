#include "app/ReportView.h"

#include <QPrinter>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include "report/ReportModel.h"

TReportView::TReportView(TReportModel& Report, QWidget* Parent) : QTextEdit(Parent), Report(Report)
{
  Report.AddObserver([this] { ReportChanged(); });
  setObjectName(QStringLiteral("ReportRichEdit"));
  setReadOnly(true);
  setAcceptRichText(false);
  setLineWrapMode(QTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::ClickFocus);
  QPalette Colours = palette();
  Colours.setColor(QPalette::Base, Colours.color(QPalette::ToolTipBase));
  Colours.setColor(QPalette::Text, Colours.color(QPalette::ToolTipText));
  setPalette(Colours);
  setPlainText(QStringLiteral("ReportRichEdit"));  // design text, emptied at start-up
}

void TReportView::SetTabStops()
{
  // Tab stops belong to the paragraphs: every paragraph the report shows gets them.
  constexpr double TabStopPoints[] = {100, 150, 175, 210, 245};
  const double PixelsPerPoint = logicalDpiX() / 72.0;
  QList<QTextOption::Tab> Stops;
  Stops.reserve(std::size(TabStopPoints));
  for (double Points : TabStopPoints) Stops.append(QTextOption::Tab(Points * PixelsPerPoint, QTextOption::LeftTab));
  Paragraphs.setTabPositions(Stops);
  // Past the fifth stop, tabs every half inch, as in a rich-edit control.
  constexpr double DefaultTabPoints = 36;
  QTextOption Option = document()->defaultTextOption();
  Option.setTabStopDistance(DefaultTabPoints * PixelsPerPoint);
  document()->setDefaultTextOption(Option);
  ApplyParagraphs();
}

void TReportView::ApplyParagraphs()
{
  QTextCursor All(document());
  All.select(QTextCursor::Document);
  All.mergeBlockFormat(Paragraphs);
}

void TReportView::ReportChanged()
{
  // The sorts change the report line by line; the control shows it when the window paints
  // next or the handler returns, not after every exchange.
  if (Stale) return;
  Stale = true;
  QMetaObject::invokeMethod(this, &TReportView::ShowReport, Qt::QueuedConnection);
}

void TReportView::ShowReport()
{
  if (!Stale) return;
  Stale = false;
  QStringList Lines;
  Lines.reserve(Report.Count());
  for (const std::string& Line : Report.AllLines()) Lines << QString::fromStdString(Line);
  setPlainText(Lines.join(u'\n'));
  ApplyParagraphs();
  // The newest lines in sight, from their first column.
  moveCursor(QTextCursor::End);
  moveCursor(QTextCursor::StartOfLine);
  ensureCursorVisible();
}

void TReportView::PrintReport(QPrinter& Printer)
{
  ShowReport();
  print(&Printer);
}
