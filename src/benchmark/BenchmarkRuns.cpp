/*
 * Times the current candidate of a precision with its pair of kernels, one per data set, and turns
 * the outcome into a line of the shared report. The kernels return scores and leave their raw
 * timings in BenchTimings, from which the best runs are taken. The button handler wraps the same
 * run in a change of caption.
 */
#include "benchmark/BenchmarkRuns.h"

#include "benchmark/ResultsTable.h"
#include "benchmark/TimingKernel.h"

TBenchKernelPair& BenchKernels(TPrecision Precision)
{
#define VEMRIX_KERNEL_PAIR(Name, Field, Suffix) {Bench1##Name, Bench2##Name},
  // Built once and handed out by reference, so a kernel assigned through the result stays in use
  // for later runs.
  static TPerPrecision<TBenchKernelPair> Kernels = {{{VEMRIX_PRECISIONS(VEMRIX_KERNEL_PAIR)}}};
#undef VEMRIX_KERNEL_PAIR
  return Kernels[Precision];
}

TReportLine RunBenchmark(TPrecision Precision, TRunContext& Context, TBestTicks* Best)
{
  // Declared outside the try block so that the failure line can still carry whatever was learned
  // before the failure.
  std::string Name;
  std::string Digit;
  try {
    Name = FunctionSelection(Precision).SelectedText();
    Digit = std::string(1, CurrentAlignmentDigit(Precision));
    const TBenchKernelPair& Kernels = BenchKernels(Precision);
    const int32_t Score1 = Kernels.DataSet1(Context.View);
    // Taken before the second kernel runs, because both best times are read from the same
    // BenchTimings.
    const int64_t BestTicks1 = BestTiming(BenchTimings);
    const int32_t Score2 = Kernels.DataSet2(Context.View);
    if (Best) *Best = {BestTicks1, BestTiming(BenchTimings)};
    // 32-bit addition that wraps as the processor's does.
    const int32_t Total = static_cast<int32_t>(static_cast<uint32_t>(Score1) + static_cast<uint32_t>(Score2));
    Context.View.SetRuntimeText(std::to_string(Total));
    const TReportLine Result = TReportLine::Result(Name, Precision, Digit, Score1, Score2, Total);
    Context.Report.Append(Result);
    // Precision first: the sort by total exchanges only neighbours of equal precision.
    SortResultsByPrecision(Context.Report);
    SortResultsByTotal(Context.Report);
    UpdateMaxSpread(Context.Report, Context.View);
    return Result;
  } catch (...) {
    // A processor fault has already been cleaned up by the kernel's guard; whatever failed,
    // the failure line is the whole record of it.
    const TReportLine Failure = TReportLine::Failure(Name, Precision, Digit);
    Context.Report.Append(Failure);
    return Failure;
  }
}

#define VEMRIX_RUN_BENCHMARK(Name, Field, Suffix) \
  void RunBenchmark##Name(TRunContext& Context) { RunBenchmark(TPrecision::Name, Context); }
VEMRIX_PRECISIONS(VEMRIX_RUN_BENCHMARK)
#undef VEMRIX_RUN_BENCHMARK

void BenchmarkButtonClick(TPrecision Precision, TRunContext& Context)
{
  const TRunButton Button = BenchmarkButton(Precision);
  Context.View.SetButtonCaption(Button, RunningCaption);
  RunBenchmark(Precision, Context);
  Context.View.SetButtonCaption(Button, IdleCaption(Button));
}
