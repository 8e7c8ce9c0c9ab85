// Linked into a copy of vemrix for the end-to-end tests of its batch runs' report file: the
// timing kernels give way to stand-ins that score each candidate by its list position at
// once, so that a whole Benchmark All takes a moment instead of minutes. Everything else is
// the program itself.
#include "benchmark/BenchmarkRuns.h"

namespace {

const bool QuickKernelsInPlace = [] {
  for (TPrecision Precision : AllPrecisions) {
    const TBenchKernel ByPosition = [Precision](TRunView&) { return 100 + FunctionSelection(Precision).Index(); };
    BenchKernels(Precision) = {ByPosition, ByPosition};
  }
  return true;
}();

}  // namespace
