#include "app/ReportView.h"

#include <QFont>
#include <QPrinter>
#include <QScrollBar>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <memory>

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
  // Called on the thread that changes the report, which may be the worker's.
  if (Stale.exchange(true)) return;
  QMetaObject::invokeMethod(this, &TReportView::ShowReport, Qt::QueuedConnection);
}

void TReportView::ShowReport()
{
  if (!Stale.exchange(false)) return;
  // The view follows the newest lines only while it shows the end, as a terminal does: a user
  // who has scrolled up to read keeps the place.
  QScrollBar* Vertical = verticalScrollBar();
  QScrollBar* Horizontal = horizontalScrollBar();
  const bool AtEnd = Vertical->value() >= Vertical->maximum();
  const int Top = Vertical->value(), Left = Horizontal->value();
  QStringList Lines;
  for (const std::string& Line : Report.AllLines()) Lines << QString::fromStdString(Line);
  setPlainText(Lines.join(u'\n'));
  ApplyParagraphs();
  if (AtEnd) {
    // The newest lines in sight, from their first column.
    moveCursor(QTextCursor::End);
    moveCursor(QTextCursor::StartOfLine);
    ensureCursorVisible();
    Vertical->setValue(Vertical->maximum());
  } else {
    Vertical->setValue(Top);
    Horizontal->setValue(Left);
  }
}

void TReportView::PrintReport(QPrinter& Printer)
{
  ShowReport();
  // The screen font may be sized in screen pixels, which a high-resolution printer draws a
  // few hundredths of an inch high: paper gets a point size of its own. The tab stops scale
  // with the printer's resolution by themselves.
  const std::unique_ptr<QTextDocument> Paper(document()->clone());
  QFont PaperFont = font();
  PaperFont.setPointSizeF(PrintedPointSize);
  Paper->setDefaultFont(PaperFont);
  Paper->print(&Printer);
}
