// What the timing kernel adds to what it measures, per call on the benchmark data sets:
//   every candidate through the kernel's very loop (TimedPasses, the same machine code);
//   the straight-line candidates' own sequences inline, no call: the fastest candidate's one
//   is the true floor, and the candidate ÷ its inlined sequence is the loop's overhead on
//   real work, where the processor runs the loop's instructions in the shadow of the x87;
//   an empty routine through the loop: the loop's own cost, which real work mostly hides.
#include "BenchSupport.h"

namespace {

template <class P>
[[gnu::noinline]] void EmptyRoutine(const TPolarOf<P>&, const TPolarOf<P>&, TPolarOf<P>&)
{
}

template <class P>
bool RegisterPrecision()
{
  for (int DataSet : {1, 2}) {
    RegisterThroughKernel<P>(TBenchKind::EmptyRoutine, DataSet, "empty routine", EmptyRoutine<P>);
    if (!RegisterCandidatesAndFloors<P>(DataSet)) return false;
  }
  return true;
}

bool RegisterKernelBenchmarks()
{
  return RegisterPrecision<long double>() && RegisterPrecision<double>() && RegisterPrecision<float>();
}

}  // namespace

int main(int argc, char** argv) { return RunBenchProgram(argc, argv, RegisterKernelBenchmarks); }
