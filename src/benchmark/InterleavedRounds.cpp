/*
 * Measures a field of candidates in rounds and reduces the stored batches to one value per
 * candidate and round. MeasureRound drives the instruments and appends a TRound; the const methods
 * compute their results afresh from those rounds, so they can be called between rounds.
 * TCandidateBatches supplies the real instruments, running the chosen routine under a guard. A
 * fault there travels as an exception to MeasureRound, which records its message and drops the
 * candidate from later batches.
 */
#include "benchmark/InterleavedRounds.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <numeric>
#include <span>

#include "benchmark/TimingKernel.h"
#include "candidates/CandidateRegistry.h"
#include "platform/ClockProbe.h"
#include "platform/FaultGuard.h"
#include "stats/SampleSummary.h"

namespace {

constexpr double NotMeasured = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TInterleavedRounds::TInterleavedRounds(size_t Candidates, TRoundsMethod Method, TRoundInstruments& Instruments,
                                       uint64_t Seed)
    : CandidateCount(Candidates), RoundsMethod(Method), Instruments(Instruments), Shuffle(Seed), Failures(Candidates)
{
}

int64_t TInterleavedRounds::CallsPerBatch() const { return int64_t(RoundsMethod.PassesPerBatch) * BenchElements; }

void TInterleavedRounds::MeasureRound()
{
  const int Batches = RoundsMethod.BatchesPerCandidate;
  // Before the clocks are read, so that settling the thread is not counted in the round's
  // processor share.
  Instruments.BeginRound();
  TRound& Round = AllRounds.emplace_back();
  Round.Order.resize(CandidateCount);
  std::iota(Round.Order.begin(), Round.Order.end(), size_t{0});
  // The generator lives as long as the object, so each round continues its sequence and the seed
  // fixes the orders of a whole run.
  std::shuffle(Round.Order.begin(), Round.Order.end(), Shuffle);
  // Everything starts as NaN, so the slots of a candidate that is skipped need no further care.
  Round.BatchNsPerCall.assign(CandidateCount * Batches, NotMeasured);
  Round.ClockHz.assign(Batches + 1, NotMeasured);
  const double Calls = double(CallsPerBatch());

  const int64_t WallStart = Instruments.WallNanoseconds();
  const int64_t CpuStart = Instruments.CpuNanoseconds();
  for (int Batch = 0; Batch < Batches; ++Batch) {
    Round.ClockHz[Batch] = Instruments.ProbeClockHz();
    // Batch 0 takes data set 1, batch 1 data set 2, and so on in turn.
    const int DataSet = Batch % 2 + 1;
    for (const size_t Candidate : Round.Order) {
      // A recorded message marks the candidate as failed for good, in this round and in those that
      // follow.
      if (!Failures[Candidate].empty()) continue;
      try {
        Round.BatchNsPerCall[Candidate * Batches + Batch] =
            double(Instruments.TimeBatch(Candidate, DataSet, RoundsMethod.PassesPerBatch)) / Calls;
      } catch (const std::exception& Fault) {
        // Its earlier batches of this round go too: a round holds a value only where it holds
        // every batch.
        Failures[Candidate] = Fault.what();
        std::fill_n(Round.BatchNsPerCall.begin() + Candidate * Batches, Batches, NotMeasured);
      }
    }
  }
  // The closing probe gives the last sweep a reading on its far side, as the others have; 16
  // batches make 17 readings.
  Round.ClockHz[Batches] = Instruments.ProbeClockHz();
  const int64_t Wall = Instruments.WallNanoseconds() - WallStart;
  // 9 ms of processor time in 10 ms of wall time gives 0.9. A wall time that did not advance
  // counts as a full share instead of dividing by zero.
  Round.CpuShare = Wall > 0 ? double(Instruments.CpuNanoseconds() - CpuStart) / double(Wall) : 1;
}

double TInterleavedRounds::BatchClockHz(const TRound& Round, int Batch) const
{
  return (Round.ClockHz[Batch] + Round.ClockHz[Batch + 1]) / 2;
}

double TInterleavedRounds::RoundValue(const TRound& Round, size_t Candidate, double Quantile) const
{
  const size_t Batches = RoundsMethod.BatchesPerCandidate;
  // The parameter hides the free function of the same name, hence the leading colons.
  return ::Quantile(std::span(Round.BatchNsPerCall).subspan(Candidate * Batches, Batches), Quantile);
}

template <class TValue>
std::vector<double> TInterleavedRounds::PerRound(TValue Value) const
{
  std::vector<double> Values;
  Values.reserve(AllRounds.size());
  for (const TRound& Round : AllRounds) Values.push_back(Value(Round));
  return Values;
}

std::vector<double> TInterleavedRounds::NsPerCall(size_t Candidate) const
{
  return PerRound([&](const TRound& Round) { return RoundValue(Round, Candidate, RoundsMethod.BatchQuantile); });
}

std::vector<double> TInterleavedRounds::CoreCyclesPerCall(size_t Candidate) const
{
  const int Batches = RoundsMethod.BatchesPerCandidate;
  // One buffer serves all rounds; each round overwrites every entry before the quantile is taken.
  std::vector<double> Cycles(Batches);
  return PerRound([&](const TRound& Round) {
    // Nanoseconds times cycles per second, over 1e9: 5 ns at 3 GHz are 15 cycles.
    for (int Batch = 0; Batch < Batches; ++Batch)
      Cycles[Batch] = Round.BatchNsPerCall[Candidate * Batches + Batch] * BatchClockHz(Round, Batch) / 1e9;
    return ::Quantile(Cycles, RoundsMethod.BatchQuantile);
  });
}

double TInterleavedRounds::OutlierShare() const
{
  const size_t Batches = RoundsMethod.BatchesPerCandidate;
  size_t Measured = 0, Outliers = 0;
  for (const TRound& Round : AllRounds)
    for (size_t Candidate = 0; Candidate < CandidateCount; ++Candidate) {
      const std::span<const double> Own = std::span(Round.BatchNsPerCall).subspan(Candidate * Batches, Batches);
      // Each batch is held against its own candidate in its own round, so slow candidates and slow
      // rounds do not count as outliers by themselves.
      const double Typical = Median(Own);
      for (const double Ns : Own) {
        if (std::isnan(Ns)) continue;
        ++Measured;
        // With a median of 4 ns and a factor of 1.25, a batch of 5 ns still passes and one of 5.1
        // ns counts.
        if (Ns > RoundsMethod.OutlierFactor * Typical) ++Outliers;
      }
    }
  return Measured ? double(Outliers) / double(Measured) : 0;
}

std::vector<double> TInterleavedRounds::ClockReadings() const
{
  std::vector<double> Readings;
  for (const TRound& Round : AllRounds) Readings.insert(Readings.end(), Round.ClockHz.begin(), Round.ClockHz.end());
  return Readings;
}

int64_t TCandidateBatches::TimeBatch(size_t Candidate, int DataSet, int Passes)
{
  const TFieldCandidate& Chosen = Field[Candidate];
  // Turns the precision known at run time into a compile-time constant, which selects the operand
  // type and the candidate list.
  return VisitPrecision(Chosen.Precision, [&](auto P) {
    using TPolar = typename TPrecisionTraits<P()>::TPolar;
    const auto Routine = Candidates<P()>()[Chosen.Index].Func;
    const TBenchOperands<TPolar> Data = BenchOperands<TPolar>(DataSet);
    // Declared outside the guarded call so that both readings outlive it.
    int64_t Start = 0, End = 0;
    // The guard is entered outside the two readings: only the passes are timed.
    RunGuarded([&] {
      Start = ReadPerformanceCounter();
      TimedPasses(Routine, Data, Passes);
      End = ReadPerformanceCounter();
    });
    return End - Start;
  });
}

double TCandidateBatches::ProbeClockHz() { return ProbeCoreClockHz(); }
// The counter's readings serve as nanoseconds without scaling, here as in TimeBatch.
int64_t TCandidateBatches::WallNanoseconds() { return ReadPerformanceCounter(); }
int64_t TCandidateBatches::CpuNanoseconds() { return ReadThreadCpuTime(); }
