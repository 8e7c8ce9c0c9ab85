// The high-resolution counter that runs are timed against: the monotonic clock in nanoseconds.
#pragma once

#include <cstdint>

// Counts per second of ReadPerformanceCounter.
inline constexpr int64_t PerformanceCounterFrequency = 1'000'000'000;

// Nanoseconds since an unspecified start, never decreasing. Raises std::system_error with the
// system's message when the clock cannot be read.
int64_t ReadPerformanceCounter();
