// The effective core clock of this moment, from a chain of dependent one-cycle integer
// additions timed against the monotonic clock: each addition waits for the one before, so the
// chain runs at one addition per core cycle whatever the load elsewhere, and additions per
// second is the clock the core ran at. On a virtual machine without frequency scaling or
// performance counters this is the only way to see the clock drift, and multiplying a time
// measured next to a probe by its clock gives the core cycles that time cost, which the drift
// does not change:
//
//   const double Hz = ProbeCoreClockHz();
//   const double CyclesPerCall = NanosecondsPerCall * Hz / 1e9;
//
// Interleave probes with what they are meant to scale: the clock moves by several per cent
// over seconds. A probe allocates nothing and logs nothing, so it may sit inside a timing loop.
#pragma once

#include <cstdint>

// Long enough for several slices, so that one preempted slice does not decide the reading, and
// short enough that the clock barely moves within it: measured here, two probes of 1 ms in a
// row differ by 0.3 % in the median (1 % at the 90th percentile) under a load of 15-20.
inline constexpr int64_t DefaultClockProbeNanoseconds = 1'000'000;

// Runs the chain in slices of 262,144 additions (about 85 us at 3 GHz) until the window has
// passed, at least five of them, and returns the additions per second of the fastest slice:
// an interruption only slows a slice, nothing makes one faster than the clock. Raises
// std::system_error when the monotonic clock cannot be read.
double ProbeCoreClockHz(int64_t WindowNanoseconds = DefaultClockProbeNanoseconds);
