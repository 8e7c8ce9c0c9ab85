/*
 * Reads clocks as single 64-bit counts: monotonic time through a replaceable counter object,
 * thread processor time and the time-stamp counter directly.
 */
#include "platform/PerformanceCounter.h"

#include <x86intrin.h>

#include <cerrno>
#include <ctime>
#include <system_error>

namespace {

class TMonotonicCounter final : public TTickCounter {
 public:
  bool Read(int64_t& Ticks) override
  {
    timespec Now;
    if (clock_gettime(CLOCK_MONOTONIC, &Now) != 0) return false;
    // The frequency doubles as nanoseconds per second: 2 s and 5 ns give 2000000005. The cast
    // makes the product 64-bit.
    Ticks = static_cast<int64_t>(Now.tv_sec) * PerformanceCounterFrequency + Now.tv_nsec;
    return true;
  }
};

}  // namespace

TTickCounter& MonotonicCounter()
{
  static TMonotonicCounter Counter;
  return Counter;
}

int64_t ReadPerformanceCounter()
{
  int64_t Ticks;
  // Read does nothing after a failed clock_gettime, so errno still holds its reason.
  if (!MonotonicCounter().Read(Ticks)) throw std::system_error(errno, std::system_category(), "clock_gettime");
  return Ticks;
}

int64_t ReadThreadCpuTime()
{
  timespec Used;
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Used) != 0)
    throw std::system_error(errno, std::system_category(), "clock_gettime");
  return static_cast<int64_t>(Used.tv_sec) * PerformanceCounterFrequency + Used.tv_nsec;
}

uint64_t ReadTimeStampCounter() { return __rdtsc(); }
