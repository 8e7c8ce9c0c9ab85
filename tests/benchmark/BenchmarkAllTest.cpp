#include "benchmark/BenchmarkAll.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>

#include "BenchTestSupport.h"
#include "FaultyFileCalls.h"
#include "HandMadeReports.h"
#include "RecordingRunView.h"
#include "TemporaryDirectory.h"
#include "X87TestSupport.h"
#include "platform/FaultGuard.h"
#include "report/ReportFile.h"
#include "session/Session.h"

namespace {

namespace fs = std::filesystem;

// With stand-in kernels that score each candidate by its item index, in place of the
// twenty-second timings: what is tested here is the walk, the report and the file.
class BenchmarkAllTest : public TStartStateTest {
 protected:
  void SetUp() override
  {
    SelectFirstCandidates();
    for (TPrecision Precision : AllPrecisions) {
      TBenchKernel ByItem = [Precision](TRunView&) { return 100 + FunctionSelection(Precision).Index(); };
      StandIns.push_back(std::make_unique<TKernelScope>(Precision, ByItem, ByItem));
    }
    Context.BenchmarkFileName = (Directory / "Vemrix_2.0.0_Benchmark_Test.txt").string();
    Context.SectionHeader = [this](const std::string& Job) {
      Jobs.push_back(Job);
      return HandMadeHeader(Job);
    };
  }
  void TearDown() override
  {
    StandIns.clear();
    TStartStateTest::TearDown();
  }

  std::string FileContent() const { return ReadWholeFile(Context.BenchmarkFileName).value_or("<no file>"); }
  std::vector<std::string> FileLines() const { return SplitLines(FileContent()); }

  void ExpectEveryListOnItsLastItem() const
  {
    for (TPrecision Precision : AllPrecisions)
      EXPECT_EQ(FunctionSelection(Precision).Index(), FunctionSelection(Precision).Count() - 1);
    EXPECT_EQ(VemrixFuncE, Candidates<TPrecision::Extended>().back().Func);
    EXPECT_EQ(VemrixFuncD, Candidates<TPrecision::Double>().back().Func);
    EXPECT_EQ(VemrixFuncS, Candidates<TPrecision::Single>().back().Func);
  }

  std::vector<std::unique_ptr<TKernelScope>> StandIns;
  const TTemporaryDirectory Directory{"benchall"};
  std::vector<std::string> Jobs;
  TRecordingRunView View;
  TSession Session{View};
  TReportModel& Report = Session.Report();
  TRunContext& Context = Session.Context();
  std::vector<std::string>& ReportFileLines = Context.ReportFileLines;
};

TEST_F(BenchmarkAllTest, EachRunAppendsASectionOfHeaderLinesTheWholeReportAndAnEmptyLine)
{
  BenchmarkAll(Context, true);
  ASSERT_EQ(Report.Count(), 38);
  for (int Line = 0; Line < 38; ++Line) {
    const char* Word = Line < 14 ? "Extended" : Line < 26 ? "Double" : "Single";
    EXPECT_NE(Report.Line(Line).find(std::string("\t") + Word + "\t"), std::string::npos) << Report.Line(Line);
  }
  EXPECT_EQ(Report.Line(13), "Vemrix_BEX_PAS_1\tExtended\t" +
                                 std::string(1, CurrentAlignmentDigit(TPrecision::Extended)) + "\t113\t113\t226");
  std::vector<std::string> Expected = {HandMadeHeader("benchmark").Line1(), HandMadeHeader("benchmark").Line2()};
  const std::vector<std::string> ReportLines = Report.AllLines();
  Expected.insert(Expected.end(), ReportLines.begin(), ReportLines.end());
  Expected.push_back("");
  EXPECT_EQ(FileLines(), Expected);
  EXPECT_EQ(FileContent(), JoinLinesCrLf(Expected)) << "every line ends in CR LF";
  EXPECT_EQ(Jobs, std::vector<std::string>{"benchmark"});
  EXPECT_EQ(View.CaptionHistory, (std::vector<std::string>{"Running", "Benchmark All"}));
  EXPECT_EQ(View.Captions.size(), 1u) << "the per-precision buttons keep their captions";
  EXPECT_EQ(View.Repaints, 1 + 38);
  ExpectEveryListOnItsLastItem();

  const std::string FirstSection = FileContent();
  BenchmarkAll(Context, true);
  ASSERT_EQ(Report.Count(), 76);
  const std::vector<std::string> Lines = FileLines();
  ASSERT_EQ(Lines.size(), 41u + 2 + 76 + 1);
  EXPECT_EQ(FileContent().substr(0, FirstSection.size()), FirstSection);
  EXPECT_EQ(std::vector<std::string>(Lines.begin() + 43, Lines.end() - 1), Report.AllLines());
  EXPECT_EQ(Lines.back(), "");
  EXPECT_EQ(ReportFileLines, Lines);
  EXPECT_EQ(View.Summary[TSummaryField::MaxSpreadBenchPercentage], "0.0") << "repeated results were compared";
}

// A candidate that faults in the middle of the double list: the walk goes on, and its failure
// line, whose total is 9999, takes its place among the totals below and above 9999.
TEST_F(BenchmarkAllTest, AFailingCandidateGetsItsFailureLineInItsSortedPlaceAndTheWalkGoesOn)
{
  static constexpr int FaultingItem = 3;
  struct TFaultingItemScope {
    TFaultingItemScope()
    {
      DoubleFunctionSelection().SetHandler([] {
        SelectDoubleFunction();
        if (DoubleFunctionSelection().Index() == FaultingItem) VemrixFuncD = DivideByZero<TPolarComplexD>;
      });
    }
    ~TFaultingItemScope() { DoubleFunctionSelection().SetHandler(SelectDoubleFunction); }
  } FaultingItemScope;
  // Item i scores (12 - i) x 1000 on each data set: totals from 24000 down to 2000.
  const TBenchKernel CallsTheCandidateThenScores = [](TRunView&) {
    TPolarComplexD Z;
    RunGuarded([&] { VemrixFuncD({1, 0}, {1, 0}, Z); });
    return (12 - DoubleFunctionSelection().Index()) * 1000;
  };
  TKernelScope DoubleStandIns(TPrecision::Double, CallsTheCandidateThenScores, CallsTheCandidateThenScores);

  BenchmarkAll(Context, true);

  const auto LineOfItem = [](int Item) {
    const TCandidate<TVemrixFuncD>& Candidate = Candidates<TPrecision::Double>()[Item];
    const std::string Score = std::to_string((12 - Item) * 1000), Total = std::to_string((12 - Item) * 2000);
    return std::string(Candidate.Name) + "\tDouble\t" + AlignmentDigit(reinterpret_cast<const void*>(Candidate.Func)) +
           '\t' + Score + '\t' + Score + '\t' + Total;
  };
  std::vector<std::string> Expected;
  for (int Item = 11; Item >= 8; --Item) Expected.push_back(LineOfItem(Item));  // totals 2000 to 8000
  Expected.push_back(std::string("Vemrix_RUV_IA32_1\tDouble\t") +
                     AlignmentDigit(reinterpret_cast<const void*>(DivideByZero<TPolarComplexD>)) +
                     "\tFailed\t9999\t9999");
  for (int Item = 7; Item >= 0; --Item)
    if (Item != FaultingItem) Expected.push_back(LineOfItem(Item));  // totals 10000 to 24000
  ASSERT_EQ(Report.Count(), 38);
  const std::vector<std::string> ReportLines = Report.AllLines();
  EXPECT_EQ(std::vector<std::string>(ReportLines.begin() + 14, ReportLines.begin() + 26), Expected);
  EXPECT_EQ(Report.Line(37), "Vemrix_BEX_PAS_1\tSingle\t" + std::string(1, CurrentAlignmentDigit(TPrecision::Single)) +
                                 "\t111\t111\t222")
      << "the walk went on to the last single candidate";
  const std::vector<std::string> Lines = FileLines();
  ASSERT_EQ(Lines.size(), 41u);
  EXPECT_EQ(std::vector<std::string>(Lines.begin() + 2 + 14, Lines.begin() + 2 + 26), Expected);
  EXPECT_TRUE(X87AllRegistersEmpty());
}

TEST_F(BenchmarkAllTest, BenchTestAddsFiveRunsToTheReportAndLeavesTheFileAlone)
{
  BenchmarkAll(Context, true);
  const std::string Before = FileContent();
  View.CaptionHistory.clear();
  BenchTest(Context);
  EXPECT_EQ(FileContent(), Before);
  EXPECT_EQ(Report.Count(), 38 + 190);
  EXPECT_EQ(View.CaptionHistory.front(), "Running");
  EXPECT_EQ(View.Captions[TRunButton::BenchTest], "Bench Test");
  EXPECT_EQ(View.Captions[TRunButton::BenchmarkAll], "Benchmark All");
  ExpectEveryListOnItsLastItem();
}

TEST_F(BenchmarkAllTest, AStopEndsTheRunAtTheNextCandidateAndWritesNoSection)
{
  struct TCase {
    const char* Run;
    std::function<void()> Start;
    int CandidatesBeforeStop;
  };
  const TCase Cases[] = {
      {"Benchmark All", [this] { BenchmarkAll(Context, true); }, 1},
      {"Benchmark All", [this] { BenchmarkAll(Context, true); }, 20},
      {"Bench Test", [this] { BenchTest(Context); }, 50},
  };
  for (const TCase& Case : Cases) {
    Report.Clear();
    SelectFirstCandidates();
    // The request comes while the candidate runs; the next boundary asks again.
    Context.StopRequested = [&] { return Report.Count() >= Case.CandidatesBeforeStop; };
    Case.Start();
    EXPECT_EQ(Report.Count(), Case.CandidatesBeforeStop) << Case.Run;
    EXPECT_EQ(FileContent(), "<no file>") << Case.Run;
    EXPECT_EQ(View.Captions[TRunButton::BenchmarkAll], "Benchmark All") << Case.Run;
    EXPECT_EQ(View.Captions[TRunButton::BenchTest], Case.Run == std::string("Bench Test") ? "Bench Test" : "")
        << Case.Run;
  }
}

// Every write fails as on a full disk.
class TFullDisk final : public TFileSystemCalls {
 public:
  ssize_t Write(int, const void*, size_t) override
  {
    errno = ENOSPC;
    return -1;
  }
};

TEST_F(BenchmarkAllTest, ASectionThatCannotBeWrittenRaisesAndLeavesTheFileByteForByte)
{
  BenchmarkAll(Context, true);
  const std::string Before = FileContent();
  TFullDisk FullDisk;
  Context.FileCalls = &FullDisk;
  try {
    BenchmarkAll(Context, true);
    ADD_FAILURE() << "no error raised";
  } catch (const TFileError& Error) {
    EXPECT_NE(std::string(Error.what()).find("No space left on device"), std::string::npos) << Error.what();
  }
  EXPECT_EQ(FileContent(), Before);
  EXPECT_EQ(StrayEntriesBeside(Context.BenchmarkFileName), std::vector<std::string>{}) << "no temporary file left";
  EXPECT_EQ(View.Captions[TRunButton::BenchmarkAll], "Benchmark All");
}

// A name the section cannot go to is found out before the first candidate is timed; "Bench
// Test", which writes no file, does not ask.
TEST_F(BenchmarkAllTest, ANameTheSectionCannotGoToStopsTheRunBeforeTheFirstCandidate)
{
  ASSERT_EQ(::mkfifo(Context.BenchmarkFileName.c_str(), 0666), 0);
  try {
    BenchmarkAll(Context, true);
    ADD_FAILURE() << "no error raised";
  } catch (const TFileError& Error) {
    EXPECT_EQ(std::string(Error.what()), "Cannot write file \"" + Context.BenchmarkFileName + "\": Not a regular file");
  }
  EXPECT_EQ(Report.Count(), 0);
  EXPECT_EQ(View.CaptionHistory, std::vector<std::string>{});
  BenchmarkAll(Context, false);
  EXPECT_EQ(Report.Count(), 38);
}

// The whole table of failed system calls through the button's own file step.
TEST_F(BenchmarkAllTest, AFailureOfAnyFileCallLeavesTheOldBytesOrTheWholeSection)
{
  BenchmarkAll(Context, true);
  const std::string Old = FileContent();
  ExpectEveryFailedCallLeavesOldBytesOrTheWholeSection(
      Context.BenchmarkFileName, Old,
      [&](TFileSystemCalls& Calls) {
        Context.FileCalls = &Calls;
        Report.Clear();
        BenchmarkAll(Context, true);
      },
      [&] { return HeaderText(HandMadeHeader("benchmark")) + JoinLinesCrLf(Report.AllLines()) + "\r\n"; });
  EXPECT_EQ(View.Captions[TRunButton::BenchmarkAll], "Benchmark All");
}

}  // namespace
