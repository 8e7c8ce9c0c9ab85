#include "report/ReportFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "FaultyFileCalls.h"

namespace {

namespace fs = std::filesystem;

class ReportFileTest : public testing::Test {
 protected:
  void SetUp() override
  {
    Directory = fs::temp_directory_path() / ("vemrix-report-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Directory);
    fs::create_directories(Directory);
    FileName = (Directory / "Vemrix_2.0.0_Benchmark_Test.txt").string();
  }
  void TearDown() override { fs::remove_all(Directory); }

  std::string Content() const { return ReadWholeFile(FileName).value_or("<no file>"); }

  fs::path Directory;
  std::string FileName;
};

TEST(ReportLinesTest, SplitAndJoinRoundTripCrLfLines)
{
  EXPECT_EQ(SplitLines(""), std::vector<std::string>{});
  EXPECT_EQ(SplitLines("a\r\nb\r\n\r\n"), (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(SplitLines("a\nb"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(SplitLines("a\rb\n"), (std::vector<std::string>{"a\rb"}));
  EXPECT_EQ(JoinLinesCrLf({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

TEST(ReportLinesTest, HeaderLinesHaveTheirFixedFormats)
{
  EXPECT_EQ(FormatReportHeader1("benchmark", "12/22/26", "13:05:01", "vemrix", "2.0.0", "R- Q- O+"),
            "[12/22/26 13:05:01] Running \"vemrix\" benchmark version 2.0.0 with compiler settings: \"R- Q- O+\".");
  EXPECT_EQ(FormatReportHeader2("Debian (Linux.6.1) #1", "AMD EPYC, 2450.0 MHz", "AMD MMX SSE"),
            "OS: \"Debian (Linux.6.1) #1\". CPU :\"AMD EPYC, 2450.0 MHz / AMD MMX SSE\".");
}

TEST_F(ReportFileTest, SectionsAreAppendedAndReportFileLinesHoldsTheWholeFile)
{
  TReportModel Report;
  Report.Append("A\tDouble\t4\t1\t2\t3");
  std::vector<std::string> ReportFileLines = {"stale"};
  AppendReportSection(FileName, "H1", "H2", Report, ReportFileLines);
  EXPECT_EQ(Content(), "H1\r\nH2\r\nA\tDouble\t4\t1\t2\t3\r\n\r\n");
  EXPECT_EQ(ReportFileLines, (std::vector<std::string>{"H1", "H2", "A\tDouble\t4\t1\t2\t3", ""}));

  Report.Append("B\tSingle\t8\tPassed");
  AppendReportSection(FileName, "H3", "H4", Report, ReportFileLines);
  EXPECT_EQ(Content(), "H1\r\nH2\r\nA\tDouble\t4\t1\t2\t3\r\n\r\n"
                       "H3\r\nH4\r\nA\tDouble\t4\t1\t2\t3\r\nB\tSingle\t8\tPassed\r\n\r\n");
  EXPECT_EQ(ReportFileLines.size(), 9u);
  EXPECT_EQ(StrayEntriesBeside(FileName), std::vector<std::string>{});
}

TEST_F(ReportFileTest, ForeignOldBytesAreKeptExactly)
{
  ReplaceFile(FileName, "old\nlast line without end");
  TReportModel Report;
  std::vector<std::string> ReportFileLines;
  AppendReportSection(FileName, "H1", "H2", Report, ReportFileLines);
  EXPECT_EQ(Content(), "old\nlast line without end\r\nH1\r\nH2\r\n\r\n");
}

// Every system call of a section's append, in turn, fails: on a new file, on a file of
// several reads' length, and on one whose last line has no line end.
TEST_F(ReportFileTest, AFailureOfAnyCallLeavesTheOldBytesOrTheWholeSectionAndNoTemporary)
{
  TReportModel Report;
  Report.Append("A\tDouble\t4\t1\t2\t3");
  Report.Append("B\tSingle\t8\tFailed\t9999\t9999");
  std::string Sections;
  for (int Section = 0; Section < 5; ++Section) Sections += "H0\r\nH0\r\nold line " + std::to_string(Section) + "\r\n\r\n";
  for (const std::string& Old : {std::string(), Sections, std::string("foreign\nlast line without end")}) {
    SCOPED_TRACE(testing::Message() << Old.size() << " old bytes");
    std::vector<std::string> ReportFileLines;
    ExpectEveryFailedCallLeavesOldBytesOrTheWholeSection(
        FileName, Old,
        [&](TFileSystemCalls& Calls) { AppendReportSection(FileName, "H1", "H2", Report, ReportFileLines, Calls); },
        [&] {
          const std::string LineEnd = Old.empty() || Old.ends_with('\n') ? "" : "\r\n";
          return LineEnd + "H1\r\nH2\r\nA\tDouble\t4\t1\t2\t3\r\nB\tSingle\t8\tFailed\t9999\t9999\r\n\r\n";
        });
  }
}

TEST_F(ReportFileTest, InterruptedReadsAndWritesAreRepeated)
{
  ReplaceFile(FileName, "H0\r\nold line\r\n\r\n");
  TReportModel Report;
  Report.Append("A\tDouble\t4\t1\t2\t3");
  for (const TFileCall Call : {TFileCall::Read, TFileCall::Write}) {
    SCOPED_TRACE(FileCallName(Call));
    const std::string Old = Content();
    TFaultyFileCalls Calls(FileName, Call, 1, EINTR);
    std::vector<std::string> ReportFileLines;
    AppendReportSection(FileName, "H1", "H2", Report, ReportFileLines, Calls);
    EXPECT_EQ(Content(), Old + "H1\r\nH2\r\nA\tDouble\t4\t1\t2\t3\r\n\r\n");
  }
}

// A real file system that fills up: a tmpfs of 64 KiB, which only root may mount.
class FullFileSystemTest : public ReportFileTest {
 protected:
  void SetUp() override
  {
    ReportFileTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root; not run";
    if (::mount("vemrix-test", Directory.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno) << "; not run";
    Mounted = true;
  }
  void TearDown() override
  {
    if (Mounted) ::umount2(Directory.c_str(), MNT_DETACH);
    ReportFileTest::TearDown();
  }
  bool Mounted = false;
};

TEST_F(FullFileSystemTest, ASectionThatDoesNotFitLeavesTheOldBytesAndNoTemporary)
{
  // The replacement is a whole copy beside the old file: 40 KiB of old lines leave no room.
  TReportModel Report;
  for (int Line = 0; Line < 1000; ++Line) Report.Append("Vemrix_RUV_Pas_" + std::to_string(Line) + "\tDouble\t4\t1\t2\t3");
  std::vector<std::string> ReportFileLines;
  AppendReportSection(FileName, "H1", "H2", Report, ReportFileLines);
  const std::string Old = Content();
  ASSERT_GT(Old.size(), 32u * 1024);

  try {
    AppendReportSection(FileName, "H3", "H4", Report, ReportFileLines);
    ADD_FAILURE() << "no error raised";
  } catch (const TFileError& Error) {
    EXPECT_NE(std::string(Error.what()).find("No space left on device"), std::string::npos) << Error.what();
    EXPECT_NE(std::string(Error.what()).find(FileName), std::string::npos) << Error.what();
  }
  EXPECT_EQ(Content(), Old);
  EXPECT_EQ(StrayEntriesBeside(FileName), std::vector<std::string>{});

  // Once there is room again, the next section goes in whole.
  Report.Clear();
  Report.Append("small\tDouble\t4\t1\t2\t3");
  ReplaceFile(FileName, "H0\r\n\r\n");
  AppendReportSection(FileName, "H5", "H6", Report, ReportFileLines);
  EXPECT_EQ(Content(), "H0\r\n\r\nH5\r\nH6\r\nsmall\tDouble\t4\t1\t2\t3\r\n\r\n");
}

}  // namespace
