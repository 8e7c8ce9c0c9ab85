/*
 * Checks the text control that shows the report: its read-only plain text mode, and the places
 * where tabbed fields land once laid out. Lines are added through the form's report and then
 * measured in the control's own document.
 */
#include "app/ReportView.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>

#include "MainFormTestSupport.h"

namespace {

TEST_F(MainFormTest, ReportControlIsReadOnlyPlainTextWithFiveTabStopsInPoints)
{
  MakeForm();
  const QTextEdit* Report = Child<QTextEdit>("ReportRichEdit");
  EXPECT_TRUE(Report->isReadOnly());
  EXPECT_FALSE(Report->acceptRichText());
  // A point is 1/72 inch, so at 96 dots per inch the stop at 100 points lies at about 133 pixels.
  const double PixelsPerPoint = Report->logicalDpiX() / 72.0;
  const double Points[] = {100, 150, 175, 210, 245};

  const QStringList Lines = {QStringLiteral("Vemrix_RUV_Pas_1\tExtended\t4\t120\t123\t243"),
                             QStringLiteral("Vemrix_MUN_IA32_3\tSingle\tC\tPassed")};
  for (const QString& Line : Lines) Form->Report().AppendText(Line.toStdString());
  ASSERT_EQ(ReportControlLines(), Lines);
  // Each field after a tab starts at its stop, on every line, as laid out.
  (void)Report->document()->documentLayout()->documentSize();
  QTextBlock Block = Report->document()->firstBlock();
  for (const QString& Line : Lines) {
    // A block has laid-out lines only after layout, which the documentSize() call above brings
    // about.
    const QTextLine Laid = Block.layout()->lineAt(0);
    ASSERT_TRUE(Laid.isValid());
    int Field = 0;
    for (int Index = 0; Index < Line.size() && Field < 5; ++Index) {
      if (Line[Index] != u'\t') continue;
      // Index + 1 is the position just after the tab, where the next field starts.
      EXPECT_NEAR(Laid.cursorToX(Index + 1), Points[Field] * PixelsPerPoint, 1.0) << "field " << Field + 2;
      ++Field;
    }
    Block = Block.next();
  }
}

}  // namespace
