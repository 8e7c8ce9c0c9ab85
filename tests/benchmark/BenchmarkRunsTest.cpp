#include "benchmark/BenchmarkRuns.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "BenchTestSupport.h"
#include "RecordingRunView.h"
#include "X87TestSupport.h"
#include "session/Session.h"

// A routine whose entry address is 10 modulo 16; the runs only read its address.
extern "C" void EntryEndingInA(const TPolarComplexD&, const TPolarComplexD&, TPolarComplexD&);
asm(R"(
  .pushsection .text
  .p2align 4
  .skip 10, 0x90
  .type EntryEndingInA, @function
EntryEndingInA:
  ret
  .size EntryEndingInA, . - EntryEndingInA
  .popsection
)");

namespace {

class BenchmarkRunsTest : public TStartStateTest {
 protected:
  void SetUp() override { SelectFirstCandidates(); }

  TRecordingRunView View;
  TSession Session{View};
  TReportModel& Report = Session.Report();
  TRunContext& Context = Session.Context();
};

TBenchKernel Returns(const int32_t& Score)
{
  return [&Score](TRunView&) { return Score; };
}

TBenchKernel Raises(const char* Message)
{
  return [Message](TRunView&) -> int32_t { throw std::runtime_error(Message); };
}

const std::string Pas1Double = "Vemrix_RUV_Pas_1\tDouble\tA\t";

TEST_F(BenchmarkRunsTest, ResultLinesAreSortedAndComparedAndAFailureKeepsTheRuntime)
{
  VemrixFuncD = EntryEndingInA;
  int32_t Score = 103;
  {
    TKernelScope StandIns(TPrecision::Double, Returns(Score), Returns(Score));
    RunBenchmarkDouble(Context);
    EXPECT_EQ(View.RuntimeText, "206");
    Score = 100;
    RunBenchmarkDouble(Context);
    EXPECT_EQ(View.RuntimeText, "200");
  }
  EXPECT_EQ(Report.AllLines(), (std::vector<std::string>{Pas1Double + "100\t100\t200", Pas1Double + "103\t103\t206"}));
  EXPECT_EQ(View.Summary[TSummaryField::MaxSpreadBenchPercentage], "3.0");
  EXPECT_EQ(View.MaxSpreadColour, Red);

  TKernelScope Failing(TPrecision::Double, Returns(Score), Raises("Tick counter wrapped around"));
  RunBenchmarkDouble(Context);
  EXPECT_EQ(Report.Line(2), Pas1Double + "Failed\t9999\t9999");
  EXPECT_EQ(View.RuntimeText, "200");
}

TEST_F(BenchmarkRunsTest, ValidationLinesInTheReportEndInNoStrayFailureLine)
{
  const int32_t Score = 60;
  TKernelScope StandIns(TPrecision::Single, Returns(Score), Returns(Score));
  Report.AppendText("Vemrix_RUV_Pas_1\tSingle\t0\tPassed");
  RunBenchmarkSingle(Context);
  ASSERT_EQ(Report.Count(), 2);
  EXPECT_EQ(Report.Line(1), "Vemrix_RUV_Pas_1\tSingle\t0\tPassed");
  EXPECT_NE(Report.Line(0).find("\t60\t60\t120"), std::string::npos) << Report.Line(0);
  EXPECT_EQ(View.Summary[TSummaryField::MaxSpreadBenchPercentage], "200.0");
}

TEST_F(BenchmarkRunsTest, AFailedRefreshAddsTheFailureLineAfterTheResultLine)
{
  class TFailingSummaryView final : public TRecordingRunView {
    void SetSummaryText(TSummaryField, const std::string&) override { throw std::runtime_error("no summary"); }
  } FailingView;
  TSession Failing(FailingView);
  VemrixFuncD = EntryEndingInA;
  const int32_t Score = 7;
  TKernelScope StandIns(TPrecision::Double, Returns(Score), Returns(Score));
  Failing.Report().AppendText("Other\tDouble\t0\t1\t1\t2");
  const TReportLine Returned = RunBenchmark(TPrecision::Double, Failing.Context());
  EXPECT_EQ(Returned, TReportLine::Failure("Vemrix_RUV_Pas_1", TPrecision::Double, "A")) << "the line appended last";
  EXPECT_EQ(Failing.Report().AllLines(), (std::vector<std::string>{"Other\tDouble\t0\t1\t1\t2", Pas1Double + "7\t7\t14",
                                                                   Pas1Double + "Failed\t9999\t9999"}));
  EXPECT_EQ(FailingView.RuntimeText, "14");
}

// Through the real kernels: the candidate faults on its first call.
TEST_F(BenchmarkRunsTest, AProcessorFaultEndsInTheFailureLineWithTheX87UnitClean)
{
  InitBenchData();
  PrecisionSelection().Choose(0);
  RoundingSelection().Choose(2);
  VemrixFuncD = DivideByZero<TPolarComplexD>;
  BenchmarkButtonClick(TPrecision::Double, Context);
  ReleaseBenchData();
  ASSERT_EQ(Report.Count(), 1);
  EXPECT_EQ(Report.Line(0), std::string("Vemrix_RUV_Pas_1\tDouble\t") + CurrentAlignmentDigit(TPrecision::Double) +
                                "\tFailed\t9999\t9999");
  EXPECT_TRUE(X87AllRegistersEmpty());
  EXPECT_EQ(ControlWordWithoutReservedBit(), 0x1832) << "single precision, rounding up";
  EXPECT_EQ(View.CaptionHistory, (std::vector<std::string>{"Running", "Benchmark Double"}));
  EXPECT_EQ(View.RuntimeText, "");
}

TEST_F(BenchmarkRunsTest, EachButtonRunsItsPrecisionUnderTheCaptionRunning)
{
  const struct {
    TPrecision Precision;
    int Item;
    const char* Line;
    const char* Caption;
  } Cases[] = {
      {TPrecision::Extended, 5, "Vemrix_RUV_IA32_3\tExtended\t", "Benchmark Extended"},
      {TPrecision::Double, 5, "Vemrix_TOV_IA32_1\tDouble\t", "Benchmark Double"},
      {TPrecision::Single, 11, "Vemrix_BEX_PAS_1\tSingle\t", "Benchmark Single"},
  };
  const int32_t Score = 5;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Caption);
    TKernelScope StandIns(Case.Precision, Returns(Score), Returns(Score));
    FunctionSelection(Case.Precision).Choose(Case.Item);
    TRecordingRunView CaseView;
    TSession CaseSession(CaseView);
    BenchmarkButtonClick(Case.Precision, CaseSession.Context());
    ASSERT_EQ(CaseSession.Report().Count(), 1);
    EXPECT_EQ(CaseSession.Report().Line(0),
              Case.Line + std::string(1, CurrentAlignmentDigit(Case.Precision)) + "\t5\t5\t10");
    EXPECT_EQ(CaseView.CaptionHistory, (std::vector<std::string>{"Running", Case.Caption}));
  }
}

}  // namespace
