#include "report/ReportFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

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
  bool OnlyTheReportFileIsThere() const
  {
    int Entries = 0;
    for (const auto& Entry : fs::directory_iterator(Directory)) Entries += Entry.path() == FileName ? 1 : 100;
    return Entries <= 1;
  }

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
  EXPECT_TRUE(OnlyTheReportFileIsThere());
}

TEST_F(ReportFileTest, ForeignOldBytesAreKeptExactly)
{
  ReplaceFile(FileName, "old\nlast line without end");
  TReportModel Report;
  std::vector<std::string> ReportFileLines;
  AppendReportSection(FileName, "H1", "H2", Report, ReportFileLines);
  EXPECT_EQ(Content(), "old\nlast line without end\r\nH1\r\nH2\r\n\r\n");
}

// Fails the N-th call of one kind with the given error.
class TFailingCalls final : public TFileSystemCalls {
 public:
  enum TKind { OpenCall, WriteCall, FsyncCall, CloseCall, RenameCall };
  TFailingCalls(TKind Kind, int Nth, int Error) : FailingKind(Kind), CallsLeft(Nth), FailingError(Error) {}
  int Open(const char* P, int F, mode_t M) override { return Fails(TKind::OpenCall) ? -1 : TFileSystemCalls::Open(P, F, M); }
  ssize_t Write(int D, const void* B, size_t S) override { return Fails(TKind::WriteCall) ? -1 : TFileSystemCalls::Write(D, B, S); }
  int Fsync(int D) override { return Fails(TKind::FsyncCall) ? -1 : TFileSystemCalls::Fsync(D); }
  int Close(int D) override
  {
    const int Result = TFileSystemCalls::Close(D);
    return Fails(TKind::CloseCall) ? -1 : Result;
  }
  int Rename(const char* F, const char* T) override { return Fails(TKind::RenameCall) ? -1 : TFileSystemCalls::Rename(F, T); }

 private:
  bool Fails(TKind Kind)
  {
    if (Kind != FailingKind || --CallsLeft != 0) return false;
    errno = FailingError;
    return true;
  }
  TKind FailingKind;
  int CallsLeft;
  int FailingError;
};

TEST_F(ReportFileTest, AFailedWriteLeavesTheOldBytesAndNoTemporaryAndSaysWhy)
{
  TReportModel Report;
  Report.Append("A\tDouble\t4\t1\t2\t3");
  const std::string Old = "H0\r\nold line\r\n\r\n";
  // The first open and close belong to the read of the old file, the second to the new one.
  const struct {
    TFailingCalls::TKind Kind;
    int Nth;
    bool ReadOpenFails;
  } Cases[] = {{TFailingCalls::OpenCall, 1, true},   {TFailingCalls::OpenCall, 2, false},
               {TFailingCalls::WriteCall, 1, false}, {TFailingCalls::FsyncCall, 1, false},
               {TFailingCalls::CloseCall, 2, false}, {TFailingCalls::RenameCall, 1, false}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(testing::Message() << "call kind " << Case.Kind << " number " << Case.Nth);
    ReplaceFile(FileName, Old);
    TFailingCalls Calls(Case.Kind, Case.Nth, ENOSPC);
    std::vector<std::string> ReportFileLines;
    try {
      AppendReportSection(FileName, "H1", "H2", Report, ReportFileLines, Calls);
      ADD_FAILURE() << "no error raised";
    } catch (const TFileError& Error) {
      EXPECT_NE(std::string(Error.what()).find(FileName), std::string::npos);
      EXPECT_NE(std::string(Error.what()).find(Case.ReadOpenFails ? "read" : "No space left on device"),
                std::string::npos);
    }
    EXPECT_EQ(Content(), Old);
    EXPECT_TRUE(OnlyTheReportFileIsThere());
  }
}

}  // namespace
