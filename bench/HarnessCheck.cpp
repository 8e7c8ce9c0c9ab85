#include "HarnessCheck.h"

#include <algorithm>
#include <numeric>
#include <random>

#include "benchmark/BenchData.h"
#include "platform/ClockProbe.h"
#include "platform/PerformanceCounter.h"
#include "platform/ProcessorAffinity.h"

namespace {

// A timing is the fastest of a few short batches, which a preemption can only slow: about
// 0.1 to 0.6 ms each at 20 to 120 ns a call, long beside the clock's reading and short beside
// the scheduler's slices.
constexpr int PassesPerBatch = 5;
constexpr int BatchesPerTiming = 4;
// Enough for a few slices of the probe, a small part of a round.
constexpr int64_t ProbeNanoseconds = 300'000;

// Nanoseconds per call of the fastest batch.
double TimeWork(const TPassRunner& Work)
{
  int64_t Fastest = 0;
  for (int Batch = 0; Batch < BatchesPerTiming; ++Batch) {
    const int64_t Start = ReadPerformanceCounter();
    Work(PassesPerBatch);
    const int64_t Elapsed = ReadPerformanceCounter() - Start;
    if (Batch == 0 || Elapsed < Fastest) Fastest = Elapsed;
  }
  return double(Fastest) / (double(PassesPerBatch) * BenchElements);
}

}  // namespace

const char* VerdictWord(THarnessVerdict Verdict)
{
  switch (Verdict) {
    case THarnessVerdict::Met: return "met";
    case THarnessVerdict::NotMet: return "NOT met";
    case THarnessVerdict::Undecided: break;
  }
  return "undecided";
}

THarnessVerdict JudgeBelowGoal(const std::optional<TInterval>& Overhead, double Goal)
{
  if (!Overhead) return THarnessVerdict::Undecided;
  if (Overhead->High < Goal) return THarnessVerdict::Met;
  if (Overhead->Low > Goal) return THarnessVerdict::NotMet;
  return THarnessVerdict::Undecided;
}

THarnessVerdict CombinedVerdict(const std::vector<THarnessVerdict>& Verdicts)
{
  if (std::count(Verdicts.begin(), Verdicts.end(), THarnessVerdict::NotMet) > 0) return THarnessVerdict::NotMet;
  if (std::all_of(Verdicts.begin(), Verdicts.end(), [](THarnessVerdict V) { return V == THarnessVerdict::Met; }))
    return THarnessVerdict::Met;
  return THarnessVerdict::Undecided;
}

THarnessOverhead MeasureHarnessOverhead(const std::vector<THarnessPair>& Pairs, int Rounds)
{
  THarnessOverhead Result;
  if (Pairs.empty() || Rounds <= 0) return Result;
  // Everything the rounds write is allocated before them, so that they allocate nothing.
  // Timing 2 p + s is side s (0 through the kernel, 1 inline) of pair p.
  std::vector<size_t> Order(2 * Pairs.size());
  std::iota(Order.begin(), Order.end(), 0);
  std::vector<double> Nanoseconds(Order.size()), Hz(Order.size() + 1), Cycles(Order.size());
  std::vector<std::vector<double>> RatiosPerPair(Pairs.size(), std::vector<double>(size_t(Rounds)));
  std::mt19937 Shuffle(std::random_device{}());
  Result.MinHz = 1e300;
  // Each round on the next processor: how much the loop adds depends on the processor the
  // thread sits on and changes slowly there, and rounds held on one processor agree with each
  // other more closely than with the next run's, which an interval from them does not show.
  TProcessorRotation Rotation(AllowedProcessors());

  for (int Round = -1; Round < Rounds; ++Round) {
    Rotation.Next();
    std::shuffle(Order.begin(), Order.end(), Shuffle);
    // A probe before every timing and one after the last, so that each timing lies between
    // two; the higher of the two is its clock, since a probe that the scheduler interrupted
    // in every slice reads too low, never too high.
    for (size_t Step = 0; Step < Order.size(); ++Step) {
      Hz[Step] = ProbeCoreClockHz(ProbeNanoseconds);
      const THarnessPair& Pair = Pairs[Order[Step] / 2];
      Nanoseconds[Step] = TimeWork(Order[Step] % 2 == 0 ? Pair.ThroughKernel : Pair.Inline);
    }
    Hz[Order.size()] = ProbeCoreClockHz(ProbeNanoseconds);
    for (size_t Step = 0; Step < Order.size(); ++Step) {
      const double Clock = std::max(Hz[Step], Hz[Step + 1]);
      Cycles[Order[Step]] = Nanoseconds[Step] * Clock / 1e9;
      Result.MinHz = std::min(Result.MinHz, Clock);
      Result.MaxHz = std::max(Result.MaxHz, Clock);
    }
    if (Round >= 0)
      for (size_t P = 0; P < Pairs.size(); ++P) RatiosPerPair[P][size_t(Round)] = Cycles[2 * P] / Cycles[2 * P + 1];
  }

  std::vector<double> RoundOverheads, RoundRatios(Pairs.size());
  for (size_t Round = 0; Round < size_t(Rounds); ++Round) {
    for (size_t P = 0; P < Pairs.size(); ++P) RoundRatios[P] = RatiosPerPair[P][Round];
    RoundOverheads.push_back(Median(RoundRatios) - 1);
  }
  Result.Rounds = Rounds;
  Result.Median = Median(RoundOverheads);
  Result.Interval = MedianInterval(RoundOverheads);
  for (const std::vector<double>& Ratios : RatiosPerPair) Result.PerPair.push_back(Median(Ratios) - 1);
  return Result;
}
