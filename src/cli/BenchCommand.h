// The parts of vemrix-cli bench that the tests drive without timing real kernels.
#pragma once

#include <optional>
#include <vector>

#include "benchmark/BenchmarkRuns.h"
#include "cli/CliCommands.h"
#include "cli/CommandOutput.h"
#include "cli/ProgressMeter.h"

// One candidate over all repetitions: the first repetition's line and best runs (the report's
// own measurement, as the window makes it) and the total of every repetition that succeeded.
struct TBenchMeasurement {
  TReportLine Line;
  TBestTicks Best;
  std::vector<int32_t> Totals;

  // Of the first repetition, over both data sets.
  double NsPerCall() const;
  // 100 × (max − min) ÷ the mean of max and min of the totals, as the window's spread of two.
  double SpreadPercent() const;
};

// Repetitions rounds, each a benchmark run of every candidate in turn, the thread held on
// Processor during each run when one is given; result i belongs to Candidates[i]. Progress,
// when given, advances by one per run.
std::vector<TBenchMeasurement> MeasureCandidates(const std::vector<TChosenCandidate>& Candidates, int Repetitions,
                                                 std::optional<int> Processor, TRunContext& Context,
                                                 TProgressMeter* Progress = nullptr);

// The records, the table's explanation of its columns (cycles in time-stamp counts at
// ClockHz) and the summary line of each precision.
TOutputDocument BenchResults(const std::vector<TBenchMeasurement>& Measurements, double ClockHz, int Repetitions);
