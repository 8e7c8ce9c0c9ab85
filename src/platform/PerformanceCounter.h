// The high-resolution counter that runs are timed against: the monotonic clock in nanoseconds,
// as a plain reading and as a tick counter behind an interface, so that tests can feed the
// timing kernels readings.
#pragma once

#include <cstdint>

class TTickCounter {
 public:
  virtual ~TTickCounter() = default;
  // The current count; false when the counter cannot be read.
  virtual bool Read(int64_t& Ticks) = 0;
};

// Ticks per second of MonotonicCounter.
inline constexpr int64_t MonotonicTicksPerSecond = 1'000'000'000;

// CLOCK_MONOTONIC in nanoseconds.
TTickCounter& MonotonicCounter();

// Counts per second of ReadPerformanceCounter.
inline constexpr int64_t PerformanceCounterFrequency = 1'000'000'000;

// Nanoseconds since an unspecified start, never decreasing. Raises std::system_error with the
// system's message when the clock cannot be read.
int64_t ReadPerformanceCounter();
