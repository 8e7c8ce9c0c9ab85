/*
 * Checks that starting a session replaces whatever an earlier run left in the process-wide state,
 * that a failed counter read stops the start before that state changes, and that the run context
 * works through the functions handed over in the setup. The fixture first spoils the globals, each
 * test then builds its own session on the fixture's view, and the teardown releases the benchmark
 * data, which is global too and not tied to one session object.
 */
#include "session/Session.h"

#include <gtest/gtest.h>

#include "HandMadeReports.h"
#include "RecordingRunView.h"
#include "X87TestSupport.h"
#include "benchmark/BenchData.h"
#include "candidates/CandidateRegistry.h"
#include "numeric/FloatingPointControl.h"

namespace {

class TBrokenCounter final : public TTickCounter {
 public:
  bool Read(int64_t&) override { return false; }
};

// Each test starts from the state a run leaves behind: other candidates chosen, a report
// and a report-file list with lines in them, and none of the start-up state set.
class SessionTest : public TStartStateTest {
 protected:
  void SetUp() override
  {
    // Three different indices, none of them 0, so the 0 expected after the start can come only
    // from the start itself.
    ExtendedFunctionSelection().Choose(3);
    DoubleFunctionSelection().Choose(4);
    SingleFunctionSelection().Choose(5);
    VemrixFuncE = nullptr;
    SseSupported = false;
    CounterFrequency = 0;
    BenchTimings = {7, 7, 7, 7, 7};
  }
  void TearDown() override
  {
    // Needed besides Session.Close(): a failed ASSERT leaves the test before it closes the
    // session. It also runs after tests whose session never got as far as loading data.
    ReleaseBenchData();
    TStartStateTest::TearDown();
  }
  void FillReportAndFileLines(TSession& Session)
  {
    Session.Report().AppendText("Vemrix_RUV_Pas_1\tExtended\t4\tPassed");
    Session.Context().ReportFileLines = {"left over"};
  }

  TRecordingRunView View;
};

TEST_F(SessionTest, StartLeavesEverythingTheFirstRunNeeds)
{
  TSession Session(View);
  FillReportAndFileLines(Session);
  Session.Start();

  EXPECT_EQ(Session.Report().Count(), 0);
  EXPECT_TRUE(Session.ReportFileLines().empty());
  for (TPrecision Precision : AllPrecisions)
    EXPECT_EQ(FunctionSelection(Precision).Index(), 0) << PrecisionWord(Precision);
  EXPECT_EQ(VemrixFuncE, Candidates<TPrecision::Extended>()[0].Func);
  EXPECT_EQ(VemrixFuncD, Candidates<TPrecision::Double>()[0].Func);
  EXPECT_EQ(VemrixFuncS, Candidates<TPrecision::Single>()[0].Func);
  EXPECT_EQ(CounterFrequency, PerformanceCounterFrequency);
  EXPECT_EQ(BenchTimings, (std::array<int64_t, BenchRuns>{}));
  EXPECT_TRUE(SseSupported) << "every x86-64 processor has SSE";
  // The data sets are in place, data set 2's extended arrays shifted by 8 bytes.
  ASSERT_NE(Bench2XE.Storage, nullptr);
  EXPECT_EQ(Bench2XE.WorkingStart - Bench2XE.Storage, 8);

  // The expected names come from the same function, so this checks that they reach both the
  // session and its context, not how they are spelled.
  const TReportFileNames Names = GetReportFileNames();
  EXPECT_EQ(Session.FileNames().Validation, Names.Validation);
  EXPECT_EQ(Session.FileNames().Benchmark, Names.Benchmark);
  EXPECT_EQ(Session.FileNames().Results, Names.Results);
  EXPECT_EQ(Session.Context().ValidationFileName, Names.Validation);
  EXPECT_EQ(Session.Context().BenchmarkFileName, Names.Benchmark);

  Session.Close();
  EXPECT_EQ(Bench2XE.WorkingStart, Bench2XE.Storage) << "closing puts the shifted starts back";
}

TEST_F(SessionTest, AnUnreadableCounterStopsStartUpBeforeAnyOtherStep)
{
  TBrokenCounter Counter;
  TSessionSetup Setup;
  Setup.Counter = &Counter;
  TSession Session(View, Setup);
  FillReportAndFileLines(Session);
  // Caught by hand, not with EXPECT_THROW, because the message is compared as well. ADD_FAILURE
  // does not end the test, so the state below is checked either way.
  try {
    Session.Start();
    ADD_FAILURE() << "the session started";
  } catch (const std::runtime_error& Error) {
    EXPECT_STREQ(Error.what(), "QueryPerformanceFrequency failed");
  }
  // What SetUp and FillReportAndFileLines left is still there: frequency 0, the one report line,
  // index 3 and the null routine.
  EXPECT_EQ(CounterFrequency, 0);
  EXPECT_EQ(Session.Report().Count(), 1);
  EXPECT_EQ(ExtendedFunctionSelection().Index(), 3);
  EXPECT_EQ(VemrixFuncE, nullptr);
  EXPECT_FALSE(SseSupported);
  EXPECT_TRUE(Session.FileNames().Benchmark.empty());
}

TEST_F(SessionTest, TheRunsWaitAndWriteHeadersThroughWhatTheSetupGives)
{
  std::vector<std::chrono::milliseconds> Waits;
  TSessionSetup Setup;
  // Records the duration instead of waiting, so the 500 ms below cost no time. The lambda holds
  // Waits by reference, so Waits has to outlive the session.
  Setup.Sleep = [&Waits](std::chrono::milliseconds Duration) { Waits.push_back(Duration); };
  Setup.SectionHeader = [](const std::string& Job) { return HandMadeHeader(Job); };
  TSession Session(View, Setup);
  // Start is not called here: the context must be usable from construction on.
  Session.Context().Sleep(std::chrono::milliseconds(500));
  EXPECT_EQ(Waits, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(500)});
  EXPECT_EQ(Session.Context().SectionHeader("benchmark"), HandMadeHeader("benchmark"));
  // Addresses are compared because the context must refer to the session's own report and the
  // caller's view; an equal copy would not do.
  EXPECT_EQ(&Session.Context().Report, &Session.Report());
  EXPECT_EQ(&Session.Context().View, &View);
}

}  // namespace
