#include "platform/ClockProbe.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Plausibility only: the clock of any x86-64 core that runs this, and readings in a row that
// agree far better than a wrong count of additions or of nanoseconds would allow.
TEST(ClockProbeTest, ReadsAPlausibleClockConsistentWithItself)
{
  double Readings[4];
  for (double& Hz : Readings) Hz = ProbeCoreClockHz();
  for (const double Hz : Readings) {
    EXPECT_GT(Hz, 0.2e9);
    EXPECT_LT(Hz, 10e9);
  }
  const auto [Least, Most] = std::minmax_element(std::begin(Readings), std::end(Readings));
  EXPECT_LT(*Most / *Least, 1.5);
  EXPECT_GT(ProbeCoreClockHz(0), 0.2e9) << "a window of nothing still runs the least slices";
}

}  // namespace
