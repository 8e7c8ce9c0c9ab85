// Two batch runs in two processes: the second must find the report file that the first left,
// keep it byte for byte and append its own section. The program is vemrix with quick
// stand-ins for its timing kernels, so that each run takes a moment.
#include "EndToEndSupport.h"

namespace {

class BatchFileEndToEndTest : public TEndToEndTest {};

constexpr std::chrono::seconds Deadline(120);

TEST_F(BatchFileEndToEndTest, ASecondBenchmarkRunAppendsItsSectionAfterTheFirstOnesBytes)
{
  const TProgramRun First = Run({"-C", "-B"}, Deadline);
  ASSERT_TRUE(First.Finished) << First.Errors;
  ASSERT_EQ(First.ExitCode, 0) << First.Errors;
  const std::string FirstContent = ReadWholeFile(InDirectory(Names.Benchmark)).value_or("");
  const std::vector<std::string> FirstSection = SplitLines(FirstContent);
  ExpectOneSection(FirstSection, "benchmark", 6);

  const TProgramRun Second = Run({"-B"}, Deadline);
  ASSERT_TRUE(Second.Finished) << Second.Errors;
  ASSERT_EQ(Second.ExitCode, 0) << Second.Errors;
  const std::string Content = ReadWholeFile(InDirectory(Names.Benchmark)).value_or("");
  ASSERT_TRUE(Content.starts_with(FirstContent)) << Content;
  const std::string SecondContent = Content.substr(FirstContent.size());
  const std::vector<std::string> SecondSection = SplitLines(SecondContent);
  ExpectOneSection(SecondSection, "benchmark", 6);
  EXPECT_EQ(JoinLinesCrLf(SecondSection), SecondContent) << "every line ends in CR LF";
  EXPECT_EQ(std::vector<std::string>(SecondSection.begin() + 2, SecondSection.end()),
            std::vector<std::string>(FirstSection.begin() + 2, FirstSection.end()))
      << "a fresh report: the same 38 lines as the first run's, and only those";
  EXPECT_FALSE(fs::exists(InDirectory(Names.Validation)));
}

// A run switch on a display that cannot be opened runs without one, and says so in one line.
TEST_F(BatchFileEndToEndTest, ARunOnADisplayThatCannotBeOpenedGoesOnWithoutOne)
{
  for (const std::string& Display : UnopenableDisplays()) {
    SCOPED_TRACE(Display);
    TProgramStart Start;
    Start.Display = {Display};
    const TProgramRun Program = Run({"-C", "-B"}, Deadline, Start);
    ASSERT_TRUE(Program.Finished) << Program.Errors;
    EXPECT_EQ(Program.ExitCode, 0) << Program.Errors;
    EXPECT_TRUE(
        Program.Errors.starts_with("vemrix: " + Display + " cannot be opened; the run goes on without a display\n"))
        << Program.Errors;
    // Only the progress lines follow: nothing of Qt's own, a runtime directory it lacks
    // included.
    EXPECT_EQ(Program.Errors.find("Qt"), std::string::npos) << Program.Errors;
    EXPECT_EQ(Program.Errors.find("XDG_RUNTIME_DIR"), std::string::npos) << Program.Errors;
    ExpectOneSection(SplitLines(ReadWholeFile(InDirectory(Names.Benchmark)).value_or("")), "benchmark", 6);
  }
}

// ulimit -f below what the report grows to: the program says which file it could not write
// and ends with a failure, and the file keeps its bytes.
TEST_F(BatchFileEndToEndTest, AReportBeyondTheFileSizeLimitIsAnErrorThatNamesItAndKeepsItsBytes)
{
  const std::string Old = "H0\r\n" + std::string(200000 - 8, 'x') + "\r\n\r\n";
  ReplaceFile(InDirectory(Names.Benchmark), Old);
  TProgramStart Start;
  Start.FileSizeLimit = 196 * 1024;
  const TProgramRun Program = Run({"-B"}, Deadline, Start);
  ASSERT_TRUE(Program.Finished) << Program.Errors;
  EXPECT_EQ(Program.ExitCode, 1) << Program.Errors;
  EXPECT_NE(Program.Errors.find("vemrix: Cannot write file \"" + Names.Benchmark + "\": File too large"),
            std::string::npos)
      << Program.Errors;
  EXPECT_EQ(ReadWholeFile(InDirectory(Names.Benchmark)), Old);
}

}  // namespace
