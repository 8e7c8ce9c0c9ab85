#include "EndToEndSupport.h"

namespace {

class StartUpTest : public TEndToEndTest {};

constexpr std::chrono::seconds StartUpDeadline(60);
constexpr char NeedsADisplay[] = "vemrix: the window needs a display";

TEST_F(StartUpTest, WithoutDisplayAndRunSwitchTheProgramCarriesOutCAndSaysWhatRunsWithoutOne)
{
  struct TCase {
    std::vector<std::string> Arguments;
    TErrorStream Errors;
    bool ReportFilesDeleted;
  };
  const TCase Cases[] = {
      {{"-C"}, TErrorStream::File, true},
      {{"/c", "-x"}, TErrorStream::File, true},
      {{"-x"}, TErrorStream::File, false},
      {{}, TErrorStream::File, false},
      // Nobody reads the message: the program still ends with its own exit code, not SIGPIPE.
      {{"-C"}, TErrorStream::ClosedPipe, true},
  };
  for (const TCase& Case : Cases) {
    std::string Name;
    for (const std::string& Argument : Case.Arguments) Name += Argument + " ";
    SCOPED_TRACE("vemrix " + Name + (Case.Errors == TErrorStream::ClosedPipe ? "2>closed pipe" : ""));
    ReplaceFile(InDirectory(Names.Validation), "old validation section\r\n");
    ReplaceFile(InDirectory(Names.Benchmark), "old benchmark section\r\n");

    const TProgramRun Program = Run(Case.Arguments, StartUpDeadline, Case.Errors);
    ASSERT_TRUE(Program.Finished);
    EXPECT_EQ(Program.ExitCode, 2) << Program.Errors;
    if (Case.Errors == TErrorStream::File) {
      EXPECT_TRUE(Program.Errors.starts_with(NeedsADisplay)) << Program.Errors;
      EXPECT_NE(Program.Errors.find("-B (Benchmark All) and -V (Validate All) run without one"), std::string::npos)
          << Program.Errors;
    }
    EXPECT_EQ(fs::exists(InDirectory(Names.Validation)), !Case.ReportFilesDeleted);
    EXPECT_EQ(fs::exists(InDirectory(Names.Benchmark)), !Case.ReportFilesDeleted);
  }
}

// "C" deletes report files, not a directory that has a report file's name: that stays, and
// the program says so.
TEST_F(StartUpTest, CKeepsADirectoryOfAReportFilesNameAndSaysSo)
{
  fs::create_directory(InDirectory(Names.Validation));
  ReplaceFile(InDirectory(Names.Benchmark), "old benchmark section\r\n");
  const TProgramRun Program = Run({"-C"}, StartUpDeadline);
  ASSERT_TRUE(Program.Finished);
  EXPECT_EQ(Program.ExitCode, 2) << Program.Errors;
  EXPECT_TRUE(Program.Errors.starts_with("vemrix: Cannot delete file \"" + Names.Validation + "\": Is a directory\n"))
      << Program.Errors;
  EXPECT_TRUE(fs::is_directory(InDirectory(Names.Validation)));
  EXPECT_FALSE(fs::exists(InDirectory(Names.Benchmark)));
}

}  // namespace
