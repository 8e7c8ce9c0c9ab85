/*
 * Checks what the window remembers between sessions, and where. The form tests set choices in one
 * window, put the program's start state back and look at a second window. The later tests work on
 * TWindowSettings directly, with places that hold no regular file, and on the function that picks
 * the save dialog's folder.
 */
#include "app/WindowSettings.h"

#include <QDir>
#include <QToolButton>

#include <cstdio>

#include "MainFormTestSupport.h"
#include "NoRegularFilePlaces.h"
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
  // The restored choice must reach the function the program calls, not just the radio button.
  EXPECT_EQ(VemrixFuncS, Candidates<TPrecision::Single>()[11].Func);
  EXPECT_EQ(Checked("Set8087PrecisionRadioGroup"), 0);
  EXPECT_EQ(Checked("SetRoundModeRadioGroup"), 3);
  EXPECT_EQ(ControlWordWithoutReservedBit(), 0x1C32);  // "Single" and "rmTruncate"
  EXPECT_EQ(Window.size(), QSize(1000, 700));
  // With no chosen file the save is cancelled, but the offered folder is still recorded, and it
  // must be that of the last session's file.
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
  // The first form closed with item 0 chosen. This one gets an argument and must show item 2 of
  // the start state instead.
  MakeForm({"-x"});
  EXPECT_EQ(Checked("Set8087PrecisionRadioGroup"), 2);
}

// What the settings wrote to standard error, each kind of place that is no settings file of
// theirs left as it was.
TEST_F(MainFormTest, SettingsInAPlaceThatIsNoRegularFileStartFromTheDefaultsAndLeaveItUntouched)
{
  const fs::path Folder = Directory / "Vemrix", FileName = Folder / "vemrix.conf";
  // Reads back up to 4096 bytes of what was written. The rewind is also what C requires between
  // writing to a stream and reading from it.
  const auto Errors = [](std::FILE* File) {
    std::string Text(4096, '\0');
    std::rewind(File);
    Text.resize(std::fread(Text.data(), 1, Text.size(), File));
    return Text;
  };
  const auto ExpectOneLine = [&](std::FILE* File, const std::string& Reason) {
    // Comparing the whole text also proves that the message came once, however many calls were
    // made on the settings.
    EXPECT_EQ(Errors(File), "vemrix: Cannot use file \"" + FileName.string() + "\": " + Reason +
                                "; the window keeps its default settings and saves none\n");
  };
  TSelectionModel& Rounding = RoundingSelection();
  for (const TNoRegularFilePlace& Place : NoRegularFilePlaces()) {
    SCOPED_TRACE(Place.Place);
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    Place.Make(FileName);
    std::FILE* File = std::tmpfile();
    {
      // The inner block destroys the settings before the checks, so anything written at their end
      // would be noticed too.
      TWindowSettings Settings(File);
      Rounding.Choose(1);
      // One model stands in for all five selections, so a value restored to any of them would show
      // in Rounding.
      Settings.RestoreSelections({&Rounding, &Rounding, &Rounding, &Rounding, &Rounding});
      EXPECT_EQ(Rounding.Index(), 1) << "a selection was restored from nothing";
      EXPECT_TRUE(Settings.Geometry().isEmpty());
      Settings.SetGeometry("geometry");
      Settings.SetLastSaveFolder(QStringLiteral("/tmp"));
      // The folder set just before is not kept even in memory when the file cannot be used.
      EXPECT_TRUE(Settings.LastSaveFolder().isEmpty());
    }
    Place.ExpectUntouched(FileName);
    ExpectOneLine(File, Place.Reason);
    std::fclose(File);
  }

  // A file that turns into a FIFO while the window is open gets nothing more.
  fs::remove_all(Folder);
  std::FILE* File = std::tmpfile();
  TWindowSettings Settings(File);
  Settings.SetLastSaveFolder(QStringLiteral("/saved"));
  // The first setting must be on disk at once, or there would be no file to swap for a FIFO.
  ASSERT_TRUE(fs::is_regular_file(FileName));
  fs::remove(FileName);
  ASSERT_EQ(::mkfifo(FileName.c_str(), 0666), 0);
  Settings.SetGeometry("geometry");
  // This is the second write after the swap, and still only one line may be reported.
  Settings.SetLastSaveFolder(QStringLiteral("/saved again"));
  EXPECT_EQ(FileTypeAt(FileName), S_IFIFO);
  ExpectOneLine(File, "Not a regular file");
  std::fclose(File);
}

TEST(WindowSettingsTest, SaveDialogOpensInTheLastFolderElseAWritableProgramFolderElseTheWorkingOne)
{
  const QString Existing = QDir::tempPath(), Missing = QDir::tempPath() + QStringLiteral("/vemrix-no-such-folder");
  const QString Working = QStringLiteral("/working");
  struct TCase {
    // An empty or missing last folder gives way to the program's folder, and when that is missing
    // too, the working folder is returned without having to exist.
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
