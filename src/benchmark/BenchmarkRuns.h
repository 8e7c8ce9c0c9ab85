// The per-precision benchmark runs: the current candidate of one precision timed on both data
// sets, recorded as one line of the report, followed by the refresh of the results summary.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "candidates/CandidateRegistry.h"
#include "report/ReportLine.h"
#include "report/RunContext.h"

using TBenchKernel = std::function<int32_t(TRunView& View)>;

// The two kernels a run of one precision times with, data set 1 first.
struct TBenchKernelPair {
  TBenchKernel DataSet1;
  TBenchKernel DataSet2;
};

// The kernels the runs use: the timing kernels of each precision, unless a test has put
// faster stand-ins here.
TBenchKernelPair& BenchKernels(TPrecision Precision);

// The best of the five runs of each kernel in counter ticks, finer than the scores, which
// are rounded to 1/300 s.
struct TBestTicks {
  int64_t DataSet1 = 0;
  int64_t DataSet2 = 0;
};

// Times the current candidate, shows the total in RuntimeEdit, appends the result line and
// refreshes the summary (sort by precision, sort by total, largest spread). Never raises: any
// failure ends in the failure line instead, after the result line if the refresh failed.
// Returns the line it appended last. Best, when given, learns the kernels' best runs (from
// BenchTimings) once both have been timed.
TReportLine RunBenchmark(TPrecision Precision, TRunContext& Context, TBestTicks* Best = nullptr);
// RunBenchmarkExtended, RunBenchmarkDouble, RunBenchmarkSingle: the run of the precision.
#define VEMRIX_RUN_BENCHMARK(Name, Field, Suffix) void RunBenchmark##Name(TRunContext& Context);
VEMRIX_PRECISIONS(VEMRIX_RUN_BENCHMARK)
#undef VEMRIX_RUN_BENCHMARK

// The click of "Benchmark Extended", "Benchmark Double" or "Benchmark Single": the caption
// reads "Running" while the run goes on.
void BenchmarkButtonClick(TPrecision Precision, TRunContext& Context);
