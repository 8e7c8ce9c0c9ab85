#include "EndToEndSupport.h"

namespace {

class BenchmarkEndToEndTest : public TEndToEndTest {};

constexpr std::chrono::seconds BenchmarkDeadline(840);

TEST_F(BenchmarkEndToEndTest, BenchmarkSwitchWithoutDisplayWritesAFreshReportAndEndsWithZero)
{
  ReplaceFile(InDirectory(Names.Benchmark), "[old] section of an earlier run\r\n\r\n");
  const TProgramRun Program = Run({"-C", "-B"}, BenchmarkDeadline);
  ASSERT_TRUE(Program.Finished) << Program.Errors;
  EXPECT_EQ(Program.ExitCode, 0) << Program.Errors;
  EXPECT_EQ(Names.Benchmark, "Vemrix_2.0.0_Benchmark_" + GetCpuFileTag() + ".txt");
  ExpectOneSection(SplitLines(ReadWholeFile(InDirectory(Names.Benchmark)).value_or("")), "benchmark", 6);
  EXPECT_FALSE(fs::exists(InDirectory(Names.Validation)));
  EXPECT_EQ(ProgressLines(Program.Errors), 38) << Program.Errors;
}

TEST_F(BenchmarkEndToEndTest, ReportFileThatCannotBeWrittenEndsTheHeadlessRunWithAnError)
{
  // A directory in the file's place cannot be replaced by a file.
  fs::create_directories(fs::path(InDirectory(Names.Benchmark)) / "occupied");
  const TProgramRun Program = Run({"-B"}, BenchmarkDeadline);
  ASSERT_TRUE(Program.Finished) << "the program was still running: " << Program.Errors;
  EXPECT_NE(Program.ExitCode, 0);
  EXPECT_NE(Program.Errors.find("vemrix: "), std::string::npos) << Program.Errors;
  EXPECT_NE(Program.Errors.find(Names.Benchmark), std::string::npos) << Program.Errors;
  EXPECT_TRUE(fs::is_directory(InDirectory(Names.Benchmark)));
}

}  // namespace
