/*
 * Checks how benchmark rounds are measured, ranked and ended. Most measuring tests use a scripted
 * processor, so the expected nanoseconds, cycles and log entries can be worked out by hand; one
 * runs real candidate batches. TInterleavedRounds calls the instruments it was given and keeps
 * per-round values, RankByPrecision and Decided judge such values, and MeasureUntilDecided joins
 * the two by measuring until each precision has a reason to stop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "benchmark/BenchData.h"
#include "benchmark/FieldRanking.h"
#include "benchmark/InterleavedRounds.h"

namespace {

// A processor made up for the test: each candidate costs its own number of core cycles per
// call, the core clock is whatever the test sets, and every batch, probe and fault is logged.
class TMadeUpProcessor final : public TRoundInstruments {
 public:
  explicit TMadeUpProcessor(std::vector<double> CyclesPerCall) : CyclesPerCall(std::move(CyclesPerCall)) {}

  void BeginRound() override { Log.push_back("round"); }
  int64_t TimeBatch(size_t Candidate, int DataSet, int Passes) override
  {
    // Logged before the fault check, so a batch that throws still leaves its entry; the fault test
    // counts on this.
    Log.push_back(std::to_string(Candidate) + "/" + std::to_string(DataSet));
    // The countdown runs only for the faulty candidate, as && stops at a false left side. With
    // BatchesBeforeFault at 6, six batches succeed and the seventh brings it to -1 and throws,
    // before any time is added.
    if (Candidate == FaultyCandidate && --BatchesBeforeFault < 0) throw std::runtime_error("Floating point overflow");
    const double Calls = Passes * 1000.0;
    // One pass of 1000 calls at 100 cycles and 3 GHz takes 33333.3 ns. The sine of a running batch
    // number makes the noise vary, yet repeat exactly from run to run.
    double Ns = Calls * CyclesPerCall[Candidate] / ClockHz * 1e9 * (1 + Jitter * std::sin(double(++Batches)));
    if (SlowBatches > 0 && Candidate == 0) {
      --SlowBatches;
      Ns *= 2;
    }
    // The fraction is dropped here and in the returned value, so a batch reads up to 1 ns short.
    // Over 1000 calls that is 0.001 ns per call, which the 1e-3 tolerances below allow for.
    WallNs += int64_t(Ns);
    return int64_t(Ns);
  }
  double ProbeClockHz() override
  {
    Log.push_back("probe");
    return ClockHz;
  }
  int64_t WallNanoseconds() override { return WallNs; }
  int64_t CpuNanoseconds() override { return WallNs * 9 / 10; }

  std::vector<double> CyclesPerCall;
  double ClockHz = 3e9;
  std::vector<std::string> Log;
  // The largest size_t matches no candidate index, so by default nothing faults.
  size_t FaultyCandidate = size_t(-1);
  int BatchesBeforeFault = 0;
  int SlowBatches = 0;
  double Jitter = 0;  // each batch's share of noise, at most
  int64_t WallNs = 0;
  int Batches = 0;
};

// Four sweeps have to log 22 entries: the round's start, five probes around the sweeps and sixteen
// batches. The whole log is compared, so a missing closing probe fails too.
TEST(InterleavedRoundsTest, EachRoundIsSettledThenEverySweepTakesEachCandidateOnceInItsShuffledOrderBetweenProbes)
{
  TMadeUpProcessor Processor({100, 110, 120, 130});
  const TRoundsMethod Method{.BatchesPerCandidate = 4, .PassesPerBatch = 2};
  TInterleavedRounds Rounds(4, Method, Processor, 7);
  std::set<std::vector<size_t>> Orders;
  for (int R = 0; R < 12; ++R) {
    Processor.Log.clear();
    Rounds.MeasureRound();
    const std::vector<size_t>& Order = Rounds.Rounds().back().Order;
    Orders.insert(Order);
    std::vector<std::string> Expected = {"round"};
    for (int Batch = 0; Batch < 4; ++Batch) {
      Expected.push_back("probe");
      // Batch % 2 + 1 gives the sweeps data sets 1, 2, 1, 2.
      for (const size_t Candidate : Order)
        Expected.push_back(std::to_string(Candidate) + "/" + std::to_string(Batch % 2 + 1));
    }
    Expected.push_back("probe");
    EXPECT_EQ(Processor.Log, Expected) << "round " << R;
  }
  EXPECT_GT(Orders.size(), 6u) << "each round draws its own order";
  for (const std::vector<size_t>& Order : Orders)
    EXPECT_TRUE(std::is_permutation(Order.begin(), Order.end(), std::vector<size_t>{0, 1, 2, 3}.begin()));
  EXPECT_EQ(Rounds.CallsPerBatch(), 2000);
  EXPECT_DOUBLE_EQ(Rounds.Rounds().back().CpuShare, 0.9);
}

// Each round runs at another clock. Candidate 1 takes 55.35 ns per call at 2.71 GHz but 45.18 ns
// at 3.32 GHz, while time multiplied by the clock gives 150 cycles in both.
TEST(InterleavedRoundsTest, CoreCyclesStayPutWhileTheClockAndTheNanosecondsDrift)
{
  TMadeUpProcessor Processor({100, 150});
  TInterleavedRounds Rounds(2, {.BatchesPerCandidate = 6, .PassesPerBatch = 1}, Processor, 1);
  for (const double Hz : {2.71e9, 3.32e9, 3.0e9}) {
    Processor.ClockHz = Hz;
    Rounds.MeasureRound();
  }
  const std::vector<double> Ns = Rounds.NsPerCall(1);
  ASSERT_EQ(Ns.size(), 3u);
  EXPECT_NEAR(Ns[0], 150 / 2.71, 1e-3);
  EXPECT_NEAR(Ns[1], 150 / 3.32, 1e-3);
  for (const double Cycles : Rounds.CoreCyclesPerCall(1)) EXPECT_NEAR(Cycles, 150, 0.01);
  for (const double Cycles : Rounds.CoreCyclesPerCall(0)) EXPECT_NEAR(Cycles, 100, 0.01);
  const std::vector<double> Readings = Rounds.ClockReadings();
  // Six sweeps need seven probes, one before each and one after the last.
  EXPECT_EQ(Readings.size(), 3u * 7);
  EXPECT_EQ(*std::min_element(Readings.begin(), Readings.end()), 2.71e9);
}

// The loop calls MeasureRound unguarded, so the exception must be caught inside it and its text
// kept. Candidate 1 completes four batches in round one and two in round two, then faults.
TEST(InterleavedRoundsTest, AFaultEndsTheCandidatesRoundsAndTheOthersGoOn)
{
  TMadeUpProcessor Processor({100, 120, 140});
  Processor.FaultyCandidate = 1;
  Processor.BatchesBeforeFault = 6;  // the first round and half the second
  TInterleavedRounds Rounds(3, {.BatchesPerCandidate = 4, .PassesPerBatch = 1}, Processor, 3);
  for (int R = 0; R < 3; ++R) Rounds.MeasureRound();

  EXPECT_TRUE(Rounds.Failed(1));
  EXPECT_EQ(Rounds.Failure(1), "Floating point overflow");
  EXPECT_FALSE(Rounds.Failed(0));
  const std::vector<double> Ns = Rounds.NsPerCall(1);
  EXPECT_FALSE(std::isnan(Ns[0]));
  EXPECT_TRUE(std::isnan(Ns[1])) << "a round keeps a value only where it has all the batches";
  EXPECT_TRUE(std::isnan(Ns[2]));
  // Both data sets are counted, since a candidate's batches alternate between them: four entries
  // from the first round, then two good ones and the faulting one make 7.
  const long Calls = std::count(Processor.Log.begin(), Processor.Log.end(), "1/1") +
                     std::count(Processor.Log.begin(), Processor.Log.end(), "1/2");
  EXPECT_EQ(Calls, 7) << "no batch after the fault";
  for (const double Value : Rounds.NsPerCall(2)) EXPECT_NEAR(Value, 140 / 3.0, 1e-3);
}

// Both candidates cost the same, so only the three doubled batches stand out, among 2 rounds x 2
// candidates x 10 batches. A plain mean would put the first round's value at 43.3 ns instead of
// 33.3.
TEST(InterleavedRoundsTest, OutliersAreJudgedAgainstTheirOwnRoundsMedianAndMoveNoValue)
{
  TMadeUpProcessor Processor({100, 100});
  Processor.SlowBatches = 3;
  TInterleavedRounds Rounds(2, {.BatchesPerCandidate = 10, .PassesPerBatch = 1}, Processor, 5);
  Rounds.MeasureRound();
  Rounds.MeasureRound();
  EXPECT_DOUBLE_EQ(Rounds.OutlierShare(), 3.0 / 40);
  EXPECT_NEAR(Rounds.NsPerCall(0)[0], 100 / 3.0, 1e-3) << "three slow batches of ten leave the round's value";
}

// Real clocks give no exact numbers, so only signs, loose bounds and the thread's processors are
// checked. The benchmark data must exist before the batches run.
TEST(InterleavedRoundsTest, TheCandidatesOwnBatchesRunOnTheBenchmarkDataAndGiveCyclesAndTheirShare)
{
  InitBenchData();
  const std::vector<TFieldCandidate> Field = {
      {TPrecision::Extended, 0}, {TPrecision::Double, 3}, {TPrecision::Single, 5}};
  const std::vector<int> Allowed = AllowedProcessors();
  auto Instruments = std::make_unique<TCandidateBatches>(Field, Allowed);
  TInterleavedRounds Rounds(Field.size(), {.BatchesPerCandidate = 2, .PassesPerBatch = 1}, *Instruments, 1);
  Rounds.MeasureRound();
  EXPECT_EQ(CurrentProcessor(), Allowed.front()) << "the first round runs on the first processor";
  // Destroying the instruments gives the processors back. Rounds was built on them, so from here
  // on it may be asked for results but must not measure.
  Instruments.reset();
  EXPECT_EQ(AllowedProcessors(), Allowed) << "the thread gets its processors back with the instruments";
  for (size_t Candidate = 0; Candidate < Field.size(); ++Candidate) {
    EXPECT_FALSE(Rounds.Failed(Candidate)) << Rounds.Failure(Candidate);
    EXPECT_GT(Rounds.NsPerCall(Candidate).at(0), 0);
    EXPECT_GT(Rounds.CoreCyclesPerCall(Candidate).at(0), 0);
  }
  for (const double Hz : Rounds.ClockReadings()) EXPECT_GT(Hz, 1e8);
  const double Share = Rounds.Rounds().at(0).CpuShare;
  EXPECT_GT(Share, 0);
  EXPECT_LE(Share, 1.01) << "a thread's processor time cannot outrun the wall clock";
  ReleaseBenchData();
}

// Per-round values of a made-up field: each candidate its own factor over a drift common to
// the round, as the clock of this machine gives.
std::vector<std::vector<double>> DriftingRounds(const std::vector<double>& Factors, int Rounds, double Jitter)
{
  // Indexed by candidate, then by round. The drift moves a whole round by up to 10 %, as much as
  // some candidates differ, but it cancels in the ratio of two candidates within one round; their
  // own jitter does not.
  std::vector<std::vector<double>> Values(Factors.size());
  for (int Round = 0; Round < Rounds; ++Round) {
    const double Drift = 1 + 0.1 * std::sin(Round * 1.3);
    for (size_t C = 0; C < Factors.size(); ++C)
      Values[C].push_back(50 * Factors[C] * Drift * (1 + Jitter * std::sin(Round * 2.1 + C * 0.7)));
  }
  return Values;
}

TEST(FieldRankingTest, EachPrecisionIsRankedOnItsOwnAndDecidedByWhatHolds)
{
  const std::vector<TFieldCandidate> Field = {{TPrecision::Double, 0},
                                              {TPrecision::Single, 0},
                                              {TPrecision::Double, 1},
                                              {TPrecision::Double, 2},
                                              {TPrecision::Single, 1}};
  struct TCase {
    const char* What;
    // Double covers positions 0, 2 and 3, Single 1 and 4. So {1.0, 1.0, 1.0, 1.2, 1.0} means two
    // alike Double leaders with a third 20 % slower, and two alike Single candidates with nobody
    // behind them.
    std::vector<double> Factors;  // in the field's order
    int Rounds;
    double TargetCiPercent;
    std::optional<TEndedBy> Double, Single;
  };
  const TCase Cases[] = {
      {"10 % apart over 12 rounds", {1.0, 1.0, 1.1, 1.2, 1.1}, 12, 0.1, TEndedBy::Separated, TEndedBy::Separated},
      {"too few rounds for a test", {1.0, 1.0, 1.1, 1.2, 1.1}, 4, 0.1, std::nullopt, std::nullopt},
      {"alike leaders, no next: ratios known closely",
       {1.0, 1.0, 1.0, 1.0, 1.0},
       12,
       5,
       TEndedBy::TargetCi,
       TEndedBy::TargetCi},
      {"alike leaders, no next: a strict target", {1.0, 1.0, 1.0, 1.0, 1.0}, 12, 0.01, std::nullopt, std::nullopt},
      {"alike leaders apart from the next", {1.0, 1.0, 1.0, 1.2, 1.0}, 12, 0.01, TEndedBy::Separated, std::nullopt},
  };
  for (const TCase& Case : Cases) {
    const std::vector<TPrecisionRanking> Rankings =
        RankByPrecision(Field, DriftingRounds(Case.Factors, Case.Rounds, 0.002));
    ASSERT_EQ(Rankings.size(), 2u) << Case.What;
    EXPECT_EQ(Rankings[0].Precision, TPrecision::Double);
    EXPECT_EQ(Rankings[0].Members, (std::vector<size_t>{0, 2, 3}));
    EXPECT_EQ(Rankings[1].Members, (std::vector<size_t>{1, 4}));
    EXPECT_EQ(Decided(Rankings[0], Case.TargetCiPercent), Case.Double) << Case.What;
    EXPECT_EQ(Decided(Rankings[1], Case.TargetCiPercent), Case.Single) << Case.What;
  }
}

TEST(FieldRankingTest, RoundsGoOnUntilDecidedOrOutOfTime)
{
  const std::vector<TFieldCandidate> Field = {
      {TPrecision::Double, 0}, {TPrecision::Double, 1}, {TPrecision::Single, 0}};
  struct TCase {
    const char* What;
    std::vector<double> Cycles;
    TRoundsGoal Goal;
    size_t FewestRounds, MostRounds;
    TEndedBy Double;
  };
  // A round is 2 batches of 1000 calls of each candidate at 3 GHz: 200 us of made-up time.
  // Batches vary by up to 1 %, so alike candidates never narrow to the strict target.
  constexpr double Strict = 0.001;
  // Looks grow by half, rounded down. In the third case four rounds take about 800 us and the
  // fifth passes the limit of 900 us. A zero time limit stops at MinimumRounds whatever the
  // difference, and reaching MaximumRounds is reported as TimeLimit although hardly any time has
  // passed.
  const TCase Cases[] = {
      {"30 % apart: judged at the looks 4, 6, 9, 13",
       {100, 130, 100},
       {.MinimumRounds = 3, .FirstLook = 4, .TimeLimitSeconds = 1, .TargetCiPercent = Strict},
       6,
       13,
       TEndedBy::Separated},
      {"30 % apart, the default looks",
       {100, 130, 100},
       {.MinimumRounds = 3, .TimeLimitSeconds = 1, .TargetCiPercent = Strict},
       20,
       20,
       TEndedBy::Separated},
      {"alike: the time runs out before the first look",
       {100, 100, 100},
       {.MinimumRounds = 3, .TimeLimitSeconds = 9e-4, .TargetCiPercent = Strict},
       5,
       5,
       TEndedBy::TimeLimit},
      {"alike, a loose target: 6 rounds give the first interval",
       {100, 100, 100},
       {.MinimumRounds = 3, .FirstLook = 4, .TimeLimitSeconds = 1, .TargetCiPercent = 50},
       6,
       6,
       TEndedBy::TargetCi},
      {"no time limit: the repetitions only",
       {100, 130, 100},
       {.MinimumRounds = 3, .TimeLimitSeconds = 0},
       3,
       3,
       TEndedBy::Repetitions},
      {"the bound on rounds",
       {100, 100, 100},
       {.MinimumRounds = 3, .TimeLimitSeconds = 1e9, .TargetCiPercent = Strict, .MaximumRounds = 20},
       20,
       20,
       TEndedBy::TimeLimit},
  };
  for (const TCase& Case : Cases) {
    TMadeUpProcessor Processor(Case.Cycles);
    Processor.Jitter = 0.01;
    TInterleavedRounds Rounds(3, {.BatchesPerCandidate = 2, .PassesPerBatch = 1}, Processor, 11);
    size_t Reported = 0;
    // The clock handed over is the made-up time, so limits are met by measured batches and not by
    // how fast the test runs. The last count passed to the second callback must match the rounds
    // kept.
    const std::vector<TEndedBy> EndedBy = MeasureUntilDecided(
        Rounds, Field, Case.Goal, [&] { return Processor.WallNs; }, [&](size_t Done) { Reported = Done; });
    EXPECT_GE(Rounds.Rounds().size(), Case.FewestRounds) << Case.What;
    EXPECT_LE(Rounds.Rounds().size(), Case.MostRounds) << Case.What;
    EXPECT_EQ(Reported, Rounds.Rounds().size()) << Case.What;
    ASSERT_EQ(EndedBy.size(), 2u) << Case.What;
    EXPECT_EQ(EndedBy[0], Case.Double) << Case.What;
    EXPECT_EQ(EndedBy[1], TEndedBy::Repetitions) << Case.What << ": one Single candidate, nothing to rank";
  }
}

}  // namespace
