#include "app/WindowSettings.h"

#include <QDir>
#include <QToolButton>

#include "MainFormTestSupport.h"
#include "numeric/FloatingPointControl.h"

namespace {

TEST_F(MainFormTest, TheNextSessionStartsWithTheSelectionsGeometryAndSaveFolderOfTheLast)
{
  {
    TMainForm& Window = MakeForm();
    Window.show();
    ClickItem("ExtendedFunctionSelectionRadioGroup", 5);
    ClickItem("DoubleFunctionSelectionRadioGroup", 3);
    ClickItem("SingleFunctionSelectionRadioGroup", 11);
    ClickItem("Set8087PrecisionRadioGroup", 0);
    ClickItem("SetRoundModeRadioGroup", 3);
    Window.resize(1000, 700);
    fs::create_directories(Directory / "saved");
    Output->ChosenFile = QString::fromStdString((Directory / "saved" / "report.txt").string());
    Child<QToolButton>("SaveReportSpeedButton")->click();
    Window.close();
  }
  // The next session starts from the program's start state and takes the remembered one.
  RestoreStartState();

  TMainForm& Window = MakeForm();
  EXPECT_EQ(Checked("ExtendedFunctionSelectionRadioGroup"), 5);
  EXPECT_EQ(Checked("DoubleFunctionSelectionRadioGroup"), 3);
  EXPECT_EQ(Checked("SingleFunctionSelectionRadioGroup"), 11);
  EXPECT_EQ(VemrixFuncS, Candidates<TPrecision::Single>()[11].Func);
  EXPECT_EQ(Checked("Set8087PrecisionRadioGroup"), 0);
  EXPECT_EQ(Checked("SetRoundModeRadioGroup"), 3);
  EXPECT_EQ(ControlWordWithoutReservedBit(), 0x1C32);  // "Single" and "rmTruncate"
  EXPECT_EQ(Window.size(), QSize(1000, 700));
  Output->ChosenFile.reset();
  Child<QToolButton>("SaveReportSpeedButton")->click();
  EXPECT_EQ(Output->OfferedDirectory, QString::fromStdString((Directory / "saved").string()));
}

TEST_F(MainFormTest, BatchRunsNeitherReadNorKeepSettings)
{
  {
    MakeForm();
    ClickItem("Set8087PrecisionRadioGroup", 0);
    Form->close();
  }
  RestoreStartState();
  MakeForm({"-x"});
  EXPECT_EQ(Checked("Set8087PrecisionRadioGroup"), 2);
}

TEST(WindowSettingsTest, SaveDialogOpensInTheLastFolderElseAWritableProgramFolderElseTheWorkingOne)
{
  const QString Existing = QDir::tempPath(), Missing = QDir::tempPath() + QStringLiteral("/vemrix-no-such-folder");
  const QString Working = QStringLiteral("/working");
  struct TCase {
    QString Last, Program, Expected;
  } Cases[] = {
      {Existing, Working, Existing},
      {QString(), Existing, Existing},
      {Missing, Existing, Existing},
      {QString(), Missing, Working},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(SaveDialogFolder(Case.Last, Case.Program, Working), Case.Expected)
        << Case.Last.toStdString() << " | " << Case.Program.toStdString();
}

}  // namespace
