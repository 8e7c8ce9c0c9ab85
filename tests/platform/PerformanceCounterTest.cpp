/*
 * Sleeps 5 ms between two counter readings: at least a 200th of a second's ticks must pass, and
 * fewer than five seconds' worth.
 */
#include "platform/PerformanceCounter.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(PerformanceCounterTest, CountsNanosecondsOfTheMonotonicClock)
{
  const int64_t Before = ReadPerformanceCounter();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const int64_t Elapsed = ReadPerformanceCounter() - Before;
  EXPECT_GE(Elapsed, PerformanceCounterFrequency / 200) << "at least the 5 ms slept";
  EXPECT_LT(Elapsed, PerformanceCounterFrequency * 5);
}

}  // namespace
