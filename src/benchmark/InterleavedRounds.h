// Paired rounds of short timed batches. A round measures every candidate of a field in the same
// stretch of time: a batch of each in a freshly shuffled order, then the next batch of each, with
// the core clock probed between these sweeps. The clock of a virtual machine drifts by several
// per cent over seconds and load comes in bursts; both fall on every candidate of a round alike,
// so ratios taken within a round repeat where absolute times cannot, and a batch's time times
// the clock of its moment gives the core cycles it cost, which the drift does not change.
//
//   TCandidateBatches Instruments(Field);
//   TInterleavedRounds Rounds(Field.size(), {}, Instruments, Seed);
//   while (...) Rounds.MeasureRound();
//   Rounds.NsPerCall(Candidate)  // one value per round, NaN once the candidate has failed
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "numeric/Precision.h"
#include "platform/ProcessorAffinity.h"

struct TRoundsMethod {
  int BatchesPerCandidate = 16;  // per round; odd batches on data set 1, even ones on data set 2
  int PassesPerBatch = 4;        // passes over the 1000 records: 4000 calls a batch
  // A round's value of a candidate is this quantile of its batches there. A preemption only
  // slows a batch, so a low quantile holds still where the median can be pulled; measured here
  // (bench/RoundsAgreement, 5 pairs of runs in one process at load 27-34), the ratios of two
  // runs agreed within 1 % in 23 of 25 cases at the 10th percentile, 20 of 25 at the median.
  double BatchQuantile = 0.1;
  // A batch this much slower than the median of its candidate's batches in the round counts as
  // an outlier: far more than an interrupt adds, about what a preemption does.
  double OutlierFactor = 1.25;
};

// What a round is measured with: the candidates' batches, the clock probe and the clocks a
// round's share of the processor is read from. Tests stand in for the processor here.
class TRoundInstruments {
 public:
  virtual ~TRoundInstruments() = default;
  // Called before each round, to settle where it runs.
  virtual void BeginRound() {}
  // Nanoseconds that Passes passes of the candidate over the data set took; raises when the
  // candidate faults.
  virtual int64_t TimeBatch(size_t Candidate, int DataSet, int Passes) = 0;
  // The effective core clock of this moment, in Hz.
  virtual double ProbeClockHz() = 0;
  virtual int64_t WallNanoseconds() = 0;
  virtual int64_t CpuNanoseconds() = 0;  // of the measuring thread
};

struct TRound {
  std::vector<size_t> Order;  // the candidates in the order each sweep took them
  // Nanoseconds per call of batch b of candidate c at [c * batches + b]; NaN for a candidate
  // that has failed.
  std::vector<double> BatchNsPerCall;
  // The probe before the first sweep, between the sweeps and after the last.
  std::vector<double> ClockHz;
  double CpuShare = 1;  // the thread's processor time over the round's wall time
};

class TInterleavedRounds {
 public:
  TInterleavedRounds(size_t Candidates, TRoundsMethod Method, TRoundInstruments& Instruments, uint64_t Seed);

  // One more round. Storage is sized before the first batch: nothing between the timed batches
  // allocates or writes anything but numbers.
  void MeasureRound();

  const TRoundsMethod& Method() const { return RoundsMethod; }
  const std::vector<TRound>& Rounds() const { return AllRounds; }
  size_t Candidates() const { return CandidateCount; }
  int64_t CallsPerBatch() const;

  // The candidate's value in each round: its batches' quantile of nanoseconds per call, or of
  // core cycles per call (each batch's nanoseconds times the mean of the probes on either side
  // of its sweep). NaN in the rounds from its failure on.
  std::vector<double> NsPerCall(size_t Candidate) const;
  std::vector<double> CoreCyclesPerCall(size_t Candidate) const;
  // The same over batches of one round, at any quantile, for judging the estimator.
  double RoundValue(const TRound& Round, size_t Candidate, double Quantile) const;

  // Whether the candidate faulted in a batch, and the fault's message.
  bool Failed(size_t Candidate) const { return !Failures[Candidate].empty(); }
  const std::string& Failure(size_t Candidate) const { return Failures[Candidate]; }

  // Of all measured batches, the share that were outliers (TRoundsMethod::OutlierFactor).
  double OutlierShare() const;
  // Every probe reading of every round.
  std::vector<double> ClockReadings() const;

 private:
  double BatchClockHz(const TRound& Round, int Batch) const;
  template <class TValue>
  std::vector<double> PerRound(TValue Value) const;

  size_t CandidateCount;
  TRoundsMethod RoundsMethod;
  TRoundInstruments& Instruments;
  std::mt19937_64 Shuffle;
  std::vector<std::string> Failures;
  std::vector<TRound> AllRounds;
};

// The candidates' own batches: the very loop the timing kernels run (TimedPasses), timed with
// the monotonic counter inside a fault guard, on the benchmark data sets, which must be in
// place; the clock probe of platform/. Each round runs on the next of Processors in turn (none:
// wherever the scheduler puts the thread), and the thread gets its processors back with the
// instruments' end. Measured on a loaded virtual machine, a candidate's speed beside the others
// and its core cycles depend on the processor the thread sits on, and change slowly there;
// rounds that stay on one processor agree with each other but not with another run's rounds,
// spread over the processors they sample them all.
struct TFieldCandidate {
  TPrecision Precision;
  int Index;  // in the precision's list
  bool operator==(const TFieldCandidate&) const = default;
};

class TCandidateBatches final : public TRoundInstruments {
 public:
  explicit TCandidateBatches(std::vector<TFieldCandidate> Field, std::vector<int> Processors = {})
      : Field(std::move(Field)), Rotation(std::move(Processors))
  {
  }
  void BeginRound() override { Rotation.Next(); }
  int64_t TimeBatch(size_t Candidate, int DataSet, int Passes) override;
  double ProbeClockHz() override;
  int64_t WallNanoseconds() override;
  int64_t CpuNanoseconds() override;

 private:
  std::vector<TFieldCandidate> Field;
  TProcessorRotation Rotation;
};
