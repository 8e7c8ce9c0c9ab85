#include "platform/ClockProbe.h"

#include <algorithm>

#include "platform/PerformanceCounter.h"

namespace {

constexpr uint64_t AdditionsPerBlock = 32;
constexpr uint64_t BlocksPerSlice = 8192;
constexpr int LeastSlices = 5;

// The counter's decrement and branch run beside the chain on other ports; only the 32
// additions to Chain depend on each other, so a block takes 32 cycles.
void RunAdditionChain(uint64_t Blocks)
{
  uint64_t Chain = 0;
  asm volatile(
      "1:\n\t"
      ".rept 32\n\t"
      "addq $1, %0\n\t"
      ".endr\n\t"
      "decq %1\n\t"
      "jnz 1b"
      : "+r"(Chain), "+r"(Blocks)
      :
      : "cc");
}

}  // namespace

double ProbeCoreClockHz(int64_t WindowNanoseconds)
{
  static_assert(AdditionsPerBlock == 32, "the .rept count in RunAdditionChain");
  const int64_t Start = ReadPerformanceCounter();
  int64_t SliceStart = Start, Now = Start;
  int64_t FastestSlice = 0;
  for (int Slice = 0; Slice < LeastSlices || Now - Start < WindowNanoseconds; ++Slice) {
    RunAdditionChain(BlocksPerSlice);
    Now = ReadPerformanceCounter();
    const int64_t Elapsed = Now - SliceStart;
    if (Elapsed > 0 && (FastestSlice == 0 || Elapsed < FastestSlice)) FastestSlice = Elapsed;
    SliceStart = Now;
  }
  return double(AdditionsPerBlock * BlocksPerSlice) * double(PerformanceCounterFrequency) / double(FastestSlice);
}
