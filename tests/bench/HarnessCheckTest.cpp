#include "HarnessCheck.h"

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include "benchmark/BenchData.h"

namespace {

TEST(HarnessCheckTest, GivesAVerdictOnlyWhenTheIntervalLiesOnOneSideOfTheGoal)
{
  using enum THarnessVerdict;
  struct TCase {
    std::optional<TInterval> Overhead;
    THarnessVerdict Verdict;
  };
  for (const TCase& Case : {TCase{TInterval{-0.002, 0.009}, Met}, TCase{TInterval{0.011, 0.03}, NotMet},
                            TCase{TInterval{0.002, 0.012}, Undecided}, TCase{TInterval{0.01, 0.01}, Undecided},
                            TCase{std::nullopt, Undecided}}) {
    EXPECT_EQ(JudgeBelowGoal(Case.Overhead), Case.Verdict)
        << (Case.Overhead ? testing::PrintToString(Case.Overhead->Low) : "no interval");
  }
  EXPECT_EQ(CombinedVerdict({Met, Met}), Met);
  EXPECT_EQ(CombinedVerdict({Met, Undecided}), Undecided);
  EXPECT_EQ(CombinedVerdict({Undecided, NotMet, Met}), NotMet);
  EXPECT_STREQ(VerdictWord(NotMet), "NOT met");
}

// Work of a known proportion on the two sides of a pair: the rounds put each side where it
// belongs. Bounds this wide hold on any load; what they catch is a pair's sides swapped or
// crossed with another pair's.
TEST(HarnessCheckTest, PairsEachSideWithItsOwn)
{
  const auto Spin = [](int Factor) {
    return [Factor](int Passes) {
      for (int I = 0; I < Passes * Factor * 20 * BenchElements; ++I) benchmark::DoNotOptimize(I);
    };
  };
  const THarnessOverhead Overhead =
      MeasureHarnessOverhead({{"same", Spin(1), Spin(1)}, {"twice", Spin(2), Spin(1)}, {"half", Spin(1), Spin(2)}}, 7);
  EXPECT_EQ(Overhead.Rounds, 7);
  ASSERT_EQ(Overhead.PerPair.size(), 3u);
  EXPECT_NEAR(Overhead.PerPair[0], 0, 0.3);
  EXPECT_NEAR(Overhead.PerPair[1], 1, 0.5);
  EXPECT_NEAR(Overhead.PerPair[2], -0.5, 0.25);
  EXPECT_NEAR(Overhead.Median, 0, 0.3) << "the median pair of each round is the even one";
  ASSERT_TRUE(Overhead.Interval) << "7 rounds give a 95 % interval";
  EXPECT_GT(Overhead.MinHz, 0.2e9);
  EXPECT_LE(Overhead.MinHz, Overhead.MaxHz);
}

}  // namespace
