/*
 * Checks the two ways a report leaves the window, saving to a file and printing. Most tests click
 * the window's own buttons while the fixture's Output object supplies the file name or PDF path
 * and records what it was offered, so no dialog appears. One test opens the real save dialog and
 * another uses the program's own setup without a printer. Printed PDFs are read back with the
 * pdftotext and pdfinfo tools, which must be installed for those tests to pass.
 */
#include "app/ReportOutput.h"

#include <QDir>
#include <QFileDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "MainFormTestSupport.h"

namespace {

TEST_F(MainFormTest, SaveWritesExactlyTheReportLinesToTheChosenFile)
{
  TMainForm& Window = MakeForm();
  Window.Report().AppendText("Vemrix_RUV_Pas_1\tExtended\t4\t120\t123\t243");
  Window.Report().AppendText("Vemrix_BEX_PAS_1\tSingle\tC\tFailed");
  const std::string Chosen = (Directory / "saved report").string();  // no extension added
  Output->ChosenFile = QString::fromStdString(Chosen);
  Child<QToolButton>("SaveReportSpeedButton")->click();

  // Each line ends in CR LF, the last one too, and the tabs are kept as they are.
  EXPECT_EQ(Read(Chosen), "Vemrix_RUV_Pas_1\tExtended\t4\t120\t123\t243\r\nVemrix_BEX_PAS_1\tSingle\tC\tFailed\r\n");
  EXPECT_EQ(Output->OfferedDirectory.toStdString(), ExecutableDirectory());
  EXPECT_EQ(Output->OfferedName.toStdString(), Window.ResultsFileName());

  // The folder "missing" is never created, so the file cannot be opened. That must give one error
  // and leave both report lines in place.
  Output->ChosenFile = QString::fromStdString((Directory / "missing" / "report.txt").string());
  Child<QToolButton>("SaveReportSpeedButton")->click();
  EXPECT_EQ(Errors.size(), 1);
  EXPECT_EQ(Window.Report().Count(), 2);

  Output->ChosenFile.reset();  // cancelled
  Child<QToolButton>("SaveReportSpeedButton")->click();
  // Still the one error from the failed save: cancelling is not an error.
  EXPECT_EQ(Errors.size(), 1);
}

TEST(ReportOutputTest, SaveDialogOffersOneTextFilterTheDirectoryAndTheProposedName)
{
  const QString Folder = QString::fromStdString(fs::temp_directory_path().string());
  QFileDialog* Shown = nullptr;
  QStringList Filters, Selected;
  QString Suffix;
  bool ConfirmsOverwrite = false, Saves = false;
  // ChooseSaveFileName does not return until its dialog closes, so the timer is set beforehand and
  // fires inside the dialog's event loop. It copies out all that the checks need and then rejects
  // the dialog, which lets the call return.
  QTimer::singleShot(0, [&] {
    Shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(Shown, nullptr);
    Filters = Shown->nameFilters();
    Selected = Shown->selectedFiles();
    Suffix = Shown->defaultSuffix();
    ConfirmsOverwrite = !Shown->testOption(QFileDialog::DontConfirmOverwrite);
    Saves = Shown->acceptMode() == QFileDialog::AcceptSave;
    Shown->reject();
  });
  TReportOutput Output;
  EXPECT_EQ(Output.ChooseSaveFileName(nullptr, Folder, QStringLiteral("Vemrix_2.0.0_Results_Dothan.txt")),
            std::nullopt);
  // The ASSERT inside the timer's function leaves only that function, so the test itself has to
  // check again. Only the pointer's value is used here, as the dialog may be gone by now.
  ASSERT_NE(Shown, nullptr);
  EXPECT_EQ(Filters, QStringList{"Text files (*.txt)"});
  EXPECT_EQ(Selected, QStringList{QDir(Folder).filePath("Vemrix_2.0.0_Results_Dothan.txt")});
  EXPECT_TRUE(Suffix.isEmpty());
  EXPECT_TRUE(ConfirmsOverwrite);
  EXPECT_TRUE(Saves);
}

TEST_F(MainFormTest, PrintingToAPdfFileHoldsEveryReportLineUnderTheJobTitle)
{
  TMainForm& Window = MakeForm();
  const std::vector<std::string> Lines = {"Vemrix_RUV_Pas_1\tExtended\t4\t120\t123\t243",
                                          "Vemrix_MUN_IA32_3\tDouble\t8\t77\t79\t156",
                                          "Vemrix_BEX_PAS_1\tSingle\tC\tPassed"};
  for (const std::string& Line : Lines) Window.Report().AppendText(Line);
  Output->PdfFile = QString::fromStdString((Directory / "report.pdf").string());
  Child<QToolButton>("PrintReportSpeedButton")->click();
  ASSERT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();

  QProcess ToText;
  // The -layout option keeps the fields of a line together on one row, and the final "-" sends the
  // text to standard output.
  ToText.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Output->PdfFile, QStringLiteral("-")});
  ASSERT_TRUE(ToText.waitForFinished(30000));
  const QStringList Printed = QString::fromUtf8(ToText.readAllStandardOutput()).split(u'\n');
  for (const std::string& Line : Lines) {
    const QStringList Fields = QString::fromStdString(Line).split(u'\t');
    // Tabs are printed as gaps of varying width. simplified() shrinks each gap to one space, so
    // the first line is sought as "Vemrix_RUV_Pas_1 Extended 4 120 123 243".
    const bool Found = std::any_of(Printed.begin(), Printed.end(),
                                   [&](const QString& Row) { return Row.simplified() == Fields.join(u' '); });
    EXPECT_TRUE(Found) << Line << "\nprinted:\n" << Printed.join('\n').toStdString();
  }
  QProcess Info;
  Info.start(QStringLiteral("pdfinfo"), {Output->PdfFile});
  ASSERT_TRUE(Info.waitForFinished(30000));
  EXPECT_TRUE(QString::fromUtf8(Info.readAllStandardOutput())
                  .contains(QRegularExpression("Title:\\s+VeredevUroradBenchReport")));
  EXPECT_EQ(Window.Report().AllLines(), Lines);
}

// The words of a printed PDF with their boxes in points, as pdftotext -bbox gives them.
struct TPrintedWord {
  QString Text;
  // Measured from the top left corner of the page, so Top is less than Bottom.
  double Left, Top, Right, Bottom;
};

// Runs pdftotext and picks each word element out of its output with one expression. The result is
// empty when the tool does not start or takes longer than 30 seconds, and the caller then fails on
// the first word it looks for.
std::vector<TPrintedWord> PrintedWords(const QString& PdfFile)
{
  QProcess ToText;
  ToText.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), PdfFile, QStringLiteral("-")});
  if (!ToText.waitForFinished(30000)) return {};
  static const QRegularExpression Word(
      QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
  std::vector<TPrintedWord> Words;
  // The text is the fifth capture but the first member, hence the order of the captures here.
  for (const QRegularExpressionMatch& Match : Word.globalMatch(QString::fromUtf8(ToText.readAllStandardOutput())))
    Words.push_back({Match.captured(5), Match.captured(1).toDouble(), Match.captured(2).toDouble(),
                     Match.captured(3).toDouble(), Match.captured(4).toDouble()});
  return Words;
}

TEST_F(MainFormTest, PrintedReportIsSetInAReadableSizeWithItsColumnsAtTheTabStops)
{
  TMainForm& Window = MakeForm();
  // The lines differ in the length of their names and numbers, so columns that moved with the
  // width of the text would miss their stops.
  const std::vector<std::string> Lines = {"Vemrix_RUV_Pas_1\tExtended\t4\t120\t123\t243",
                                          "Vemrix_MUN_IA32_10\tDouble\tA\t7\t79\t86"};
  for (const std::string& Line : Lines) Window.Report().AppendText(Line);
  Output->PdfFile = QString::fromStdString((Directory / "report.pdf").string());
  Child<QToolButton>("PrintReportSpeedButton")->click();
  ASSERT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();

  const std::vector<TPrintedWord> Words = PrintedWords(Output->PdfFile);
  for (const std::string& Line : Lines) {
    const QStringList Fields = QString::fromStdString(Line).split(u'\t');
    const auto Name =
        std::find_if(Words.begin(), Words.end(), [&](const TPrintedWord& Word) { return Word.Text == Fields[0]; });
    // Name is dereferenced below, which the end iterator would not allow.
    ASSERT_NE(Name, Words.end()) << Line;
    std::vector<TPrintedWord> Row;
    // Words whose tops lie within a point of the name's top count as the same printed line.
    std::copy_if(Words.begin(), Words.end(), std::back_inserter(Row),
                 [&](const TPrintedWord& Word) { return std::abs(Word.Top - Name->Top) < 1; });
    // Sorted from left to right, the words match the fields by index. In the second line "A" is
    // field 2 and must start 150 points right of the name.
    std::sort(Row.begin(), Row.end(), [](const TPrintedWord& A, const TPrintedWord& B) { return A.Left < B.Left; });
    ASSERT_EQ(Row.size(), size_t(Fields.size())) << Line;
    // Every field starts at its stop, measured from the line's first field, and a 9-point
    // face makes word boxes of about 10 to 11 points, ascenders to descenders.
    const double StopPoints[] = {0, 100, 150, 175, 210, 245};
    for (qsizetype Field = 0; Field < Fields.size(); ++Field) {
      EXPECT_EQ(Row[Field].Text, Fields[Field]);
      EXPECT_NEAR(Row[Field].Left - Row[0].Left, StopPoints[Field], 1.0) << Line << " field " << Field + 1;
      EXPECT_GE(Row[Field].Bottom - Row[Field].Top, 8.0) << Line << " field " << Field + 1;
      EXPECT_LE(Row[Field].Bottom - Row[Field].Top, 13.0) << Line << " field " << Field + 1;
    }
  }
}

TEST_F(MainFormTest, PrintingWithoutAPrinterSaysSoAndLeavesTheReport)
{
  if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a printer";
  // The program's own setup is used here in place of the fixture's, so that the print button
  // reaches the real printer lookup. Only ShowError is replaced, to collect the message instead of
  // showing it.
  TMainFormSetup Setup = ProgramSetup({});
  Setup.ShowError = [this](const QString& Message) { Errors << Message; };
  Form = std::make_unique<TMainForm>(std::move(Setup));
  Form->Report().AppendText("Vemrix_RUV_Pas_1\tExtended\t4\tPassed");
  Child<QToolButton>("PrintReportSpeedButton")->click();
  EXPECT_EQ(Errors, QStringList{"The report cannot be printed: no printer is installed."});
  EXPECT_EQ(Form->Report().AllLines(), std::vector<std::string>{"Vemrix_RUV_Pas_1\tExtended\t4\tPassed"});
}

}  // namespace
