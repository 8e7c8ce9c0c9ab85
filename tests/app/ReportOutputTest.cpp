#include "app/ReportOutput.h"

#include <QDir>
#include <QFileDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "MainFormTestSupport.h"

namespace {

TEST_F(MainFormTest, SaveWritesExactlyTheReportLinesToTheChosenFile)
{
  TMainForm& Window = MakeForm();
  Window.Report().Append("Vemrix_RUV_Pas_1\tExtended\t4\t120\t123\t243");
  Window.Report().Append("Vemrix_BEX_PAS_1\tSingle\tC\tFailed");
  const std::string Chosen = (Directory / "saved report").string();  // no extension added
  Output->ChosenFile = QString::fromStdString(Chosen);
  Child<QToolButton>("SaveReportSpeedButton")->click();

  EXPECT_EQ(Read(Chosen), "Vemrix_RUV_Pas_1\tExtended\t4\t120\t123\t243\r\nVemrix_BEX_PAS_1\tSingle\tC\tFailed\r\n");
  EXPECT_EQ(Output->OfferedDirectory.toStdString(), ExecutableDirectory());
  EXPECT_EQ(Output->OfferedName.toStdString(), Window.ResultsFileName());

  Output->ChosenFile = QString::fromStdString((Directory / "missing" / "report.txt").string());
  Child<QToolButton>("SaveReportSpeedButton")->click();
  EXPECT_EQ(Errors.size(), 1);
  EXPECT_EQ(Window.Report().Count(), 2);

  Output->ChosenFile.reset();  // cancelled
  Child<QToolButton>("SaveReportSpeedButton")->click();
  EXPECT_EQ(Errors.size(), 1);
}

TEST(ReportOutputTest, SaveDialogOffersOneTextFilterTheDirectoryAndTheProposedName)
{
  const QString Folder = QString::fromStdString(fs::temp_directory_path().string());
  QFileDialog* Shown = nullptr;
  QStringList Filters, Selected;
  QString Suffix;
  bool ConfirmsOverwrite = false, Saves = false;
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
  for (const std::string& Line : Lines) Window.Report().Append(Line);
  Output->PdfFile = QString::fromStdString((Directory / "report.pdf").string());
  Child<QToolButton>("PrintReportSpeedButton")->click();
  ASSERT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();

  QProcess ToText;
  ToText.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Output->PdfFile, QStringLiteral("-")});
  ASSERT_TRUE(ToText.waitForFinished(30000));
  const QStringList Printed = QString::fromUtf8(ToText.readAllStandardOutput()).split(u'\n');
  for (const std::string& Line : Lines) {
    const QStringList Fields = QString::fromStdString(Line).split(u'\t');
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

TEST_F(MainFormTest, PrintingWithoutAPrinterSaysSoAndLeavesTheReport)
{
  if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a printer";
  TMainFormSetup Setup = ProgramSetup({});
  Setup.ShowError = [this](const QString& Message) { Errors << Message; };
  Form = std::make_unique<TMainForm>(std::move(Setup));
  Form->Report().Append("Vemrix_RUV_Pas_1\tExtended\t4\tPassed");
  Child<QToolButton>("PrintReportSpeedButton")->click();
  EXPECT_EQ(Errors, QStringList{"The report cannot be printed: no printer is installed."});
  EXPECT_EQ(Form->Report().AllLines(), std::vector<std::string>{"Vemrix_RUV_Pas_1\tExtended\t4\tPassed"});
}

}  // namespace
