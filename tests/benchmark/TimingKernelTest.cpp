#include "benchmark/TimingKernel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "BenchTestSupport.h"
#include "RecordingRunView.h"
#include "X87TestSupport.h"
#include "candidates/CandidateRegistry.h"
#include "platform/FaultGuard.h"

namespace {

constexpr int64_t Millisecond = PerformanceCounterFrequency / 1000;

class TimingKernelTest : public TStartStateTest {
 protected:
  void SetUp() override { InitBenchData(); }
  void TearDown() override
  {
    ReleaseBenchData();
    TStartStateTest::TearDown();
  }

  static int32_t TimeDouble(TTickCounter& Counter, TVemrixFuncOf<TPolarComplexD> Candidate = SumAndDifference)
  {
    return TimeCandidate(Candidate, BenchOperands<TPolarComplexD>(1), Bench1Scale, Counter);
  }
};

std::string MessageOf(const std::function<void()>& Work)
{
  try {
    Work();
  } catch (const std::exception& Error) {
    return Error.what();
  }
  return "no error";
}

TEST_F(TimingKernelTest, ScoreIsThreeHundredTimesTheBestRunRoundedUnderThePrecisionAndRoundingInForce)
{
  const int64_t Runs45 = 45 * Millisecond, Runs125 = 125 * Millisecond - 1;
  const struct {
    const char* What;
    std::initializer_list<int64_t> Runs;
    int Precision;  // item of PrecisionSelection(): Single, Double, Extended
    int Rounding;   // item of RoundingSelection()
    int32_t Score;
  } Cases[] = {
      {"0.4 s best of five",
       {500 * Millisecond, 400 * Millisecond, 400 * Millisecond, 450 * Millisecond, 1000 * Millisecond},
       2,
       0,
       120},
      {"0.001 s: 0.3 rounds to 0", {Millisecond, Millisecond, 2 * Millisecond, Millisecond, Millisecond}, 2, 0, 0},
      {"0.125 s nearest",
       {125 * Millisecond, 200 * Millisecond, 200 * Millisecond, 200 * Millisecond, 200 * Millisecond},
       2,
       0,
       38},
      {"0.125 s down",
       {125 * Millisecond, 125 * Millisecond, 125 * Millisecond, 125 * Millisecond, 125 * Millisecond},
       2,
       1,
       37},
      {"0.125 s up",
       {200 * Millisecond, 200 * Millisecond, 200 * Millisecond, 200 * Millisecond, 125 * Millisecond},
       2,
       2,
       38},
      {"0.125 s truncate",
       {125 * Millisecond, 125 * Millisecond, 125 * Millisecond, 125 * Millisecond, 125 * Millisecond},
       2,
       3,
       37},
      {"0.1 s up: 30.000000000000001 rounds up",
       {100 * Millisecond, 100 * Millisecond, 100 * Millisecond, 100 * Millisecond, 100 * Millisecond},
       2,
       2,
       31},
      {"zero ticks are accepted", {0, 7, 0, 9, 3}, 2, 0, 0},
      // The double nearest 0.045 lies below it, and so does its exact product with 300 (60
      // bits): 64 bits keep it below 13.5, while 53 or 24 bits round it to the tie 13.5, which
      // goes to the even 14.
      {"0.045 s extended", {Runs45, Runs45, Runs45, Runs45, Runs45}, 2, 0, 13},
      {"0.045 s double", {Runs45, Runs45, Runs45, Runs45, Runs45}, 1, 0, 14},
      {"0.045 s single", {Runs45, Runs45, Runs45, Runs45, Runs45}, 0, 0, 14},
      // 0.124999999 s: in 24 bits the quotient itself rounds to 0.125, which scales to 37.5.
      {"0.124999999 s extended", {Runs125, Runs125, Runs125, Runs125, Runs125}, 2, 0, 37},
      {"0.124999999 s double", {Runs125, Runs125, Runs125, Runs125, Runs125}, 1, 0, 37},
      {"0.124999999 s single", {Runs125, Runs125, Runs125, Runs125, Runs125}, 0, 0, 38},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    PrecisionSelection().Choose(Case.Precision);
    RoundingSelection().Choose(Case.Rounding);
    TFedCounter Counter = TFedCounter::ForRuns(Case.Runs);
    EXPECT_EQ(TimeDouble(Counter), Case.Score);
    EXPECT_EQ(Counter.Next, 10u) << "two readings per run";
  }
}

TEST_F(TimingKernelTest, EveryRunIsKeptAndTheBestIsTheSmallest)
{
  TFedCounter Counter = TFedCounter::ForRuns({100, 90, 90, 95, 200});
  EXPECT_EQ(TimeDouble(Counter), 0);
  EXPECT_EQ(BenchTimings, (std::array<int64_t, BenchRuns>{100, 90, 90, 95, 200}));
  EXPECT_EQ(BestTiming(BenchTimings), 90);
  EXPECT_EQ(BestTiming({-5, 3, -7, 0, -7}), -7) << "compared as signed numbers";
}

TEST_F(TimingKernelTest, SecondsAndScoreAreFormedOnTheX87)
{
  EXPECT_EQ(TicksToSeconds(400'000'000, PerformanceCounterFrequency), 0.4);
  EXPECT_EQ(TicksToSeconds(3, 4), 0.75);
  // The quotient is rounded once more, to double, under the rounding in force.
  RoundingSelection().Choose(2);
  EXPECT_GT(TicksToSeconds(1, 3), 1.0 / 3) << "the nearest double lies below a third";
  RoundingSelection().Choose(0);
  // 2^32 + 5 keeps only its low 32 bits; the integer is formed before they are taken.
  EXPECT_EQ(ScoreOf(4294967301.0, 1.0), 5);
  EXPECT_EQ(ScoreOf(2147483648.0, 1.0), INT32_MIN);
  EXPECT_EQ(ScoreOf(2.5, 1.0), 2) << "ties to even";
  EXPECT_EQ(ScoreOf(3.5, 1.0), 4) << "ties to even";
}

TEST_F(TimingKernelTest, CounterFailuresEndTheKernelWithTheirMessagesAndKeepTheRunsDone)
{
  BenchTimings = {1, 2, 3, 4, 5};
  TFedCounter Backwards({100, 150, 500, 499});
  EXPECT_EQ(MessageOf([&] { TimeDouble(Backwards); }), "Tick counter wrapped around");
  EXPECT_EQ(BenchTimings, (std::array<int64_t, BenchRuns>{50, 2, 3, 4, 5}));

  TFedCounter FailsAtStart({});
  EXPECT_EQ(MessageOf([&] { TimeDouble(FailsAtStart); }), "QueryPerformanceCounter failed");
  TFedCounter FailsAtEnd({100});
  EXPECT_EQ(MessageOf([&] { TimeDouble(FailsAtEnd); }), "QueryPerformanceCounter failed");

  // A difference beyond the 64-bit range wraps as the processor's subtraction does.
  TFedCounter Extreme({INT64_MAX, INT64_MIN, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(MessageOf([&] { TimeDouble(Extreme); }), "no error") << "INT64_MIN - INT64_MAX is 1";
}

TEST_F(TimingKernelTest, ACandidateThatFaultsOnItsFirstCallLeavesTheTimingsAndACleanX87Unit)
{
  BenchTimings = {11, 12, 13, 14, 15};
  PrecisionSelection().Choose(1);
  TSteadyCounter Counter;
  try {
    TimeDouble(Counter, DivideByZero);
    ADD_FAILURE() << "no fault";
  } catch (const TProcessorFault& Fault) {
    EXPECT_STREQ(Fault.what(), "Floating point division by zero");
  }
  EXPECT_EQ(BenchTimings, (std::array<int64_t, BenchRuns>{11, 12, 13, 14, 15}));
  EXPECT_TRUE(X87AllRegistersEmpty());
  EXPECT_EQ(X87GetControlWord() | ReservedControlWordBit, StandingControlWord | ReservedControlWordBit);
}

// Each of the six kernels times the current candidate of its precision on its own data set
// (only its Z array is written, with the candidate's result for every record), and only the
// data-set-2 kernels of double and single repaint first.
template <class TPolar>
bool HoldsResults(const TBenchArray<TPolar>& Z, const TBenchArray<TPolar>& X, const TBenchArray<TPolar>& Y)
{
  for (int i = 0; i < BenchElements; ++i) {
    TPolar XRecord, YRecord, Expected, Actual;
    std::memcpy(&XRecord, X.RecordAddress(i), sizeof XRecord);
    std::memcpy(&YRecord, Y.RecordAddress(i), sizeof YRecord);
    std::memcpy(&Actual, Z.RecordAddress(i), sizeof Actual);
    SumAndDifference(XRecord, YRecord, Expected);
    if (Actual.Amplitude != Expected.Amplitude || Actual.Phase != Expected.Phase) return false;
  }
  return true;
}

template <class TPolar>
bool IsZero(const TBenchArray<TPolar>& Z)
{
  for (int i = 0; i < Z.ElementsAllocated * static_cast<int>(sizeof(TPolar)); ++i)
    if (Z.Storage[i] != std::byte{0}) return false;
  return true;
}

// Gives the current candidates of all three precisions back at the end of the scope.
struct TCurrentCandidatesScope {
  TVemrixFuncE E = VemrixFuncE;
  TVemrixFuncD D = VemrixFuncD;
  TVemrixFuncS S = VemrixFuncS;
  ~TCurrentCandidatesScope() { VemrixFuncE = E, VemrixFuncD = D, VemrixFuncS = S; }
};

using TKernel = int32_t (*)(TRunView&);

TEST_F(TimingKernelTest, EachKernelTimesItsPrecisionOnItsDataSet)
{
  TCurrentCandidatesScope KeepCurrentCandidates;
  VemrixFuncE = SumAndDifference<TPolarComplexE>;
  VemrixFuncD = SumAndDifference<TPolarComplexD>;
  VemrixFuncS = SumAndDifference<TPolarComplexS>;
  TSteadyCounter Counter;
  TCounterScope UseCounter(Counter);

  const struct {
    const char* Name;
    TKernel Kernel;
    int Repaints;
  } Kernels[] = {{"Bench1Extended", Bench1Extended, 0}, {"Bench2Extended", Bench2Extended, 0},
                 {"Bench1Double", Bench1Double, 0},     {"Bench2Double", Bench2Double, 1},
                 {"Bench1Single", Bench1Single, 0},     {"Bench2Single", Bench2Single, 1}};
  int Index = 0;
  for (const auto& Kernel : Kernels) {
    SCOPED_TRACE(Kernel.Name);
    InitBenchData();
    TRecordingRunView View;
    EXPECT_EQ(Kernel.Kernel(View), 0);
    EXPECT_EQ(View.Repaints, Kernel.Repaints);
    const bool Written[] = {!IsZero(Bench1ZE), !IsZero(Bench2ZE), !IsZero(Bench1ZD),
                            !IsZero(Bench2ZD), !IsZero(Bench1ZS), !IsZero(Bench2ZS)};
    for (int Other = 0; Other < 6; ++Other) EXPECT_EQ(Written[Other], Other == Index) << Other;
    ++Index;
  }
  EXPECT_TRUE(HoldsResults(Bench2ZS, Bench2XS, Bench2YS));
  TRecordingRunView View;
  Bench1Double(View);
  EXPECT_TRUE(HoldsResults(Bench1ZD, Bench1XD, Bench1YD));
  Bench2Extended(View);
  EXPECT_TRUE(HoldsResults(Bench2ZE, Bench2XE, Bench2YE));
}

uint64_t CandidateCalls;

template <class TPolar>
void CountsItsCalls(const TPolar&, const TPolar&, TPolar& Z)
{
  ++CandidateCalls;
  Z = {};
}

// Notes at every reading how many calls the candidate had had by then.
class TCallNotingCounter final : public TTickCounter {
 public:
  bool Read(int64_t& Ticks) override
  {
    CallsAtReadings.push_back(CandidateCalls);
    Ticks = static_cast<int64_t>(CallsAtReadings.size());
    return true;
  }
  std::vector<uint64_t> CallsAtReadings;
};

// A run is 4001 passes (0 to BenchRepetitions inclusive) over the 1000 records, every call
// between the two readings of its run and none between runs.
TEST_F(TimingKernelTest, EveryRunCallsTheCandidate4001TimesForEachRecordBetweenItsReadings)
{
  TCurrentCandidatesScope KeepCurrentCandidates;
  VemrixFuncE = CountsItsCalls<TPolarComplexE>;
  VemrixFuncD = CountsItsCalls<TPolarComplexD>;
  VemrixFuncS = CountsItsCalls<TPolarComplexS>;
  constexpr uint64_t CallsPerRun = 4001 * 1000;
  std::vector<uint64_t> Expected;
  for (uint64_t Run = 0; Run < 5; ++Run) {
    Expected.push_back(Run * CallsPerRun);
    Expected.push_back((Run + 1) * CallsPerRun);
  }
  const TKernel Kernels[] = {Bench1Extended, Bench2Extended, Bench1Double, Bench2Double, Bench1Single, Bench2Single};
  for (const TKernel& Kernel : Kernels) {
    SCOPED_TRACE(testing::Message() << "kernel " << &Kernel - Kernels);
    TCallNotingCounter Counter;
    TCounterScope UseCounter(Counter);
    TRecordingRunView View;
    CandidateCalls = 0;
    Kernel(View);
    EXPECT_EQ(Counter.CallsAtReadings, Expected);
  }
}

// Both data sets place some records off their natural alignment on purpose; every
// candidate must read them as the processor allows, a sanitizer build included.
TEST_F(TimingKernelTest, EveryCandidateMakesOnePassOverTheMisplacedRecordsOfBothDataSets)
{
  const auto PassOverBothDataSets = [](auto Candidates, auto Record) {
    using TPolar = decltype(Record);
    for (const auto& Candidate : Candidates) {
      SCOPED_TRACE(Candidate.Name);
      for (int DataSet : {1, 2}) {
        const TBenchOperands<TPolar> Data = BenchOperands<TPolar>(DataSet);
        EXPECT_NO_THROW(RunGuarded([&] { TimedPasses<TPolar>(Candidate.Func, Data, 1); }));
        TPolar Last;
        std::memcpy(&Last, Data.Z.RecordAddress(BenchElements - 1), sizeof Last);
        EXPECT_NEAR(static_cast<double>(Last.Amplitude), 2000, 1e-3) << "(1000, 1000) + (1000, 1000)";
      }
    }
  };
  PassOverBothDataSets(Candidates<TPrecision::Extended>(), TPolarComplexE{});
  PassOverBothDataSets(Candidates<TPrecision::Double>(), TPolarComplexD{});
  PassOverBothDataSets(Candidates<TPrecision::Single>(), TPolarComplexS{});
}

}  // namespace
