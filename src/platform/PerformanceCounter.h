// The high-resolution tick counter the timing kernels read, behind an interface so that tests
// can feed it readings.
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
