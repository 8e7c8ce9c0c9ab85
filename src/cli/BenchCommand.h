// The parts of vemrix-cli bench that the tests drive without timing real kernels.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "benchmark/BenchmarkRuns.h"
#include "benchmark/FieldRanking.h"
#include "benchmark/InterleavedRounds.h"
#include "cli/CliCommands.h"
#include "cli/CommandOutput.h"
#include "cli/ProgressMeter.h"

// One candidate over all repetitions: the first repetition's line and best runs (the report's
// own measurement, as the window makes it), the total of every repetition that succeeded, and
// its values in the paired rounds.
struct TBenchMeasurement {
  TReportLine Line;
  TBestTicks Best;
  std::vector<int32_t> Totals;
  // One per paired round, NaN where the candidate had failed.
  std::vector<double> NsPerRound = {};
  std::vector<double> CoreCyclesPerRound = {};

  // Of the first repetition, over both data sets.
  double NsPerCall() const;
  // The range of the totals, 100 × (max − min) ÷ the mean of max and min, as the window's
  // spread of two.
  double SpreadPercent() const;
};

// Repetitions rounds, each a benchmark run of every candidate in turn, the thread held on
// Processor during each run when one is given; result i belongs to Candidates[i]. Progress,
// when given, advances by one per run. ProcessorShares, when given, learns for each run the
// share of its wall time the thread was running.
std::vector<TBenchMeasurement> MeasureCandidates(const std::vector<TChosenCandidate>& Candidates, int Repetitions,
                                                 std::optional<int> Processor, TRunContext& Context,
                                                 TProgressMeter* Progress = nullptr,
                                                 std::vector<double>* ProcessorShares = nullptr);

// What the paired rounds as a whole measured, beside each candidate's values.
struct TRoundsRecord {
  TRoundsMethod Method;
  int64_t CallsPerBatch = 0;
  size_t Rounds = 0;
  std::vector<double> ClockHz;          // every probe reading
  std::vector<double> ProcessorShares;  // of every run: the score repetitions' and the rounds'
  double OutlierShare = 0;
  std::vector<std::pair<TPrecision, TEndedBy>> EndedBy;
  TRoundsGoal Goal;
};

// The records, the table's explanation of its columns (time-stamp cycles at ClockHz), the
// summary of each precision and what the run leaves to warn about. With repetitions, Rounds
// holds what the paired rounds measured, and every figure that ranks comes from them.
TOutputDocument BenchResults(const std::vector<TBenchMeasurement>& Measurements, double ClockHz, int Repetitions,
                             const TRoundsRecord* Rounds = nullptr);
