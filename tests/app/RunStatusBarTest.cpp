// The time left that the status bar shows during a run over many candidates.
#include "app/RunStatusBar.h"

#include <gtest/gtest.h>

namespace {

// Four of ten candidates done at 40 s, 10 s each: 60 s left then, and counting down while the
// fifth runs, to the 50 s the five after it need, where it stays until the fifth ends.
TEST(RunStatusBarTest, TheTimeLeftCountsDownWhileACandidateRunsAndWaitsForItsEnd)
{
  struct TCase {
    qint64 NowMs, LeftMs;
  };
  for (const TCase Case : {TCase{40000, 60000}, {45000, 55000}, {50000, 50000}, {70000, 50000}})
    EXPECT_EQ(EstimatedMsLeft(4, 10, 40000, Case.NowMs), Case.LeftMs) << Case.NowMs;
  // The last candidate going on: nothing after it, and its share of the pace counting down.
  EXPECT_EQ(EstimatedMsLeft(9, 10, 90000, 94000), 6000);
  EXPECT_EQ(EstimatedMsLeft(9, 10, 90000, 120000), 0);
}

}  // namespace
