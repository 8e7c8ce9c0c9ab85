#include "app/MainUnit.h"

#include "MainFormTestSupport.h"

namespace {

struct TBatchCase {
  TParameters Parameters;
  std::vector<std::string> Runs;  // the stand-in runs started, in order
  bool Ends;                      // with exit code 0
  bool ValidationFileKept, BenchmarkFileKept;
  int NewValidationSections, NewBenchmarkSections;
};

TEST_F(MainFormTest, BatchSwitchesDecideWhatRunsWhatIsDeletedAndWhetherTheProgramEnds)
{
  // A switch needs its - or / and must match whole, so B and -bench start nothing. With /V and /B
  // together only the benchmark runs. -C deletes both files, and alone it neither starts a run nor
  // ends the program.
  const TBatchCase Cases[] = {
      {{"-b"}, {"benchmark with file"}, true, true, true, 0, 1},
      {{"/B"}, {"benchmark with file"}, true, true, true, 0, 1},
      {{"-B"}, {"benchmark with file"}, true, true, true, 0, 1},
      {{"B"}, {}, false, true, true, 0, 0},
      {{"-bench"}, {}, false, true, true, 0, 0},
      {{"/V", "/B"}, {"benchmark with file"}, true, true, true, 0, 1},
      {{"-C", "-V"}, {"validation with file"}, true, false, false, 1, 0},
      {{"-C"}, {}, false, false, false, 0, 0},
      {{"-x"}, {}, false, true, true, 0, 0},
  };
  const std::string OldSection = "[old] section\r\n\r\n";
  for (const TBatchCase& Case : Cases) {
    SCOPED_TRACE(testing::PrintToString(Case.Parameters));
    // Both lists outlive a case, so each case has to begin with them empty.
    StandInRuns.clear();
    ExitCodes.clear();
    TMainForm& Window = MakeForm(Case.Parameters);
    ReplaceFile(Window.ValidationFileName(), OldSection);
    ReplaceFile(Window.BenchmarkFileName(), OldSection);
    QCoreApplication::processEvents();
    WaitForRun();

    EXPECT_EQ(StandInRuns, Case.Runs);
    EXPECT_EQ(ExitCodes, Case.Ends ? std::vector<int>{0} : std::vector<int>{});
    const std::optional<std::string> Validation = ReadWholeFile(Window.ValidationFileName());
    const std::optional<std::string> Benchmark = ReadWholeFile(Window.BenchmarkFileName());
    EXPECT_EQ(Validation && Validation->starts_with(OldSection), Case.ValidationFileKept);
    EXPECT_EQ(Benchmark && Benchmark->starts_with(OldSection), Case.BenchmarkFileKept);
    // A stand-in section has four lines: two header lines, the report's line, an empty line.
    const auto NewSections = [&](const std::optional<std::string>& Content, bool Kept) {
      // The old section counts two lines: a kept file with one new section has 6, and (6 - 2) / 4
      // = 1. A file that was deleted and not written again is absent and counts 0.
      return Content ? (int(SplitLines(*Content).size()) - (Kept ? 2 : 0)) / 4 : 0;
    };
    EXPECT_EQ(NewSections(Validation, Case.ValidationFileKept), Case.NewValidationSections);
    EXPECT_EQ(NewSections(Benchmark, Case.BenchmarkFileKept), Case.NewBenchmarkSections);
    EXPECT_EQ(Window.isEnabled(), true);
    DeleteFileIfExists(Window.ValidationFileName());
    DeleteFileIfExists(Window.BenchmarkFileName());
  }
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(MainFormTest, BatchRunWhoseFileCannotBeWrittenShowsTheErrorAndLeavesTheWindowOpen)
{
  TMainForm& Window = MakeForm({"-C", "-B"});
  // A directory in the file's place survives the deletion and cannot be replaced.
  fs::create_directories(fs::path(Window.BenchmarkFileName()) / "occupied");
  QCoreApplication::processEvents();
  WaitForRun();

  EXPECT_EQ(StandInRuns, std::vector<std::string>{"benchmark with file"});
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains(QString::fromStdString(Window.BenchmarkFileName()))) << Errors[0].toStdString();
  EXPECT_TRUE(ExitCodes.empty());
  // The result is still in the report although it did not reach the file.
  EXPECT_EQ(Window.Report().Count(), 1);
}

}  // namespace
