// The high-resolution counter that runs are timed against: the monotonic clock in
// nanoseconds, behind an interface so that tests can feed the timing kernels readings.
#pragma once

#include <cstdint>

class TTickCounter {
 public:
  virtual ~TTickCounter() = default;
  // The current count; false when the counter cannot be read.
  virtual bool Read(int64_t& Ticks) = 0;
};

// Counts per second of the monotonic counter.
inline constexpr int64_t PerformanceCounterFrequency = 1'000'000'000;

// CLOCK_MONOTONIC in nanoseconds.
TTickCounter& MonotonicCounter();

// The processor's time-stamp counter (RDTSC).
uint64_t ReadTimeStampCounter();

// Nanoseconds of processor time the calling thread has used (CLOCK_THREAD_CPUTIME_ID): set
// beside the monotonic counter, it shows how much of a timed stretch the thread really ran.
// Raises std::system_error with the system's message when the clock cannot be read.
int64_t ReadThreadCpuTime();

// The monotonic counter's current count. Raises std::system_error with the system's message
// when the clock cannot be read.
int64_t ReadPerformanceCounter();
