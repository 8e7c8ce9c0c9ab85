#include "platform/PerformanceCounter.h"

#include <time.h>

#include <cerrno>
#include <system_error>

int64_t ReadPerformanceCounter()
{
  timespec Now;
  if (clock_gettime(CLOCK_MONOTONIC, &Now) != 0)
    throw std::system_error(errno, std::system_category(), "clock_gettime");
  return int64_t{Now.tv_sec} * PerformanceCounterFrequency + Now.tv_nsec;
}
