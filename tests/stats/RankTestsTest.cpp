#include "stats/RankTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double Missing = std::numeric_limits<double>::quiet_NaN();

// The differences 1, 2, ..., Count with the listed ones negated: the negative rank sum is
// theirs.
std::vector<double> SignedRanks(int Count, const std::vector<int>& Negated)
{
  std::vector<double> Differences;
  for (int Rank = 1; Rank <= Count; ++Rank)
    Differences.push_back(std::find(Negated.begin(), Negated.end(), Rank) == Negated.end() ? Rank : -Rank);
  return Differences;
}

// Exact p-values are counts of rank subsets (10 ranks: 25 of the 1024 subsets sum to at most
// 8, 33 to at most 9 — the tables' critical value at 5 % two-sided is 8); the tied cases are
// the normal approximation with tie and continuity corrections.
TEST(RankTestsTest, WilcoxonSignedRankAgainstItsTables)
{
  struct TCase {
    const char* What;
    std::vector<double> Differences;
    double P;
  };
  std::vector<double> WithZerosAndMissing = SignedRanks(6, {});
  WithZerosAndMissing.insert(WithZerosAndMissing.end(), {0, 0, Missing});
  for (const TCase& Case : {
           TCase{"6 of 6 positive", SignedRanks(6, {}), 2.0 / 64},
           TCase{"5 of 5 positive", SignedRanks(5, {}), 2.0 / 32},
           TCase{"negative rank sum 8 of 10", SignedRanks(10, {8}), 2 * 25.0 / 1024},
           TCase{"negative rank sum 9 of 10", SignedRanks(10, {2, 7}), 2 * 33.0 / 1024},
           TCase{"positive rank sum 8 of 10", SignedRanks(10, {1, 2, 3, 4, 5, 6, 7, 9, 10}), 2 * 25.0 / 1024},
           TCase{"balanced", SignedRanks(4, {1, 4}), 1},
           TCase{"zeros and missing values dropped", WithZerosAndMissing, 2.0 / 64},
           TCase{"7 of 10 tied values positive", {1, 1, 1, 1, 1, 1, 1, -1, -1, -1}, 0.22727232064664216},
           TCase{"nothing but zeros", {0, 0, 0}, 1},
           TCase{"nothing", {}, 1},
       }) {
    EXPECT_NEAR(WilcoxonSignedRankP(Case.Differences), Case.P, 1e-12) << Case.What;
  }
}

// The exact test's p-values are the shares of the C(m+n, m) arrangements; 5 against 5: U of 0,
// 1, 2, 3 in 1, 1, 2, 3 of the 252 (critical value 2 at 5 % two-sided in the tables).
TEST(RankTestsTest, MannWhitneyUAgainstItsTables)
{
  struct TCase {
    const char* What;
    std::vector<double> A, B;
    double P;
  };
  for (const TCase& Case : {
           TCase{"U = 2 of 5 and 5", {1, 2, 3, 4, 7}, {5, 6, 8, 9, 10}, 2 * 4.0 / 252},
           TCase{"U = 3 of 5 and 5", {1, 2, 3, 5, 7}, {4, 6, 8, 9, 10}, 2 * 7.0 / 252},
           TCase{"U = 23 of 5 and 5, the other tail", {4, 6, 8, 9, 10}, {1, 2, 3, 5, 7}, 2 * 7.0 / 252},
           TCase{"3 above 3", {4, 5, 6}, {1, 2, 3}, 2.0 / 20},
           TCase{"4 below 4", {1, 2, 3, 4}, {5, 6, 7, 8}, 2.0 / 70},
           TCase{"2 below 3, missing values dropped", {1, Missing, 2}, {3, 4, 5}, 2.0 / 10},
           TCase{"interleaved", {1, 4, 5, 8}, {2, 3, 6, 7}, 1},
           TCase{"a tie across the samples", {1, 2, 3}, {3, 4, 5}, 0.12118327283746322},
           TCase{"one sample empty", {1, 2}, {}, 1},
       }) {
    EXPECT_NEAR(MannWhitneyUP(Case.A, Case.B), Case.P, 1e-12) << Case.What;
  }
}

// Where the exact distribution hands over to the normal approximation (50 values), both give
// nearly the same p-value for the same shift; 0.027063... is the normal approximation worked by
// hand for 50 differences whose every third one is negative.
TEST(RankTestsTest, ExactAndApproximateTestsMeetAtTheHandOver)
{
  const auto Shifted = [](int Count, double Shift) {
    std::vector<double> Values;
    for (int I = 0; I < Count; ++I) Values.push_back(I + Shift);
    return Values;
  };
  EXPECT_NEAR(MannWhitneyUP(Shifted(49, 0), Shifted(49, 7.5)), MannWhitneyUP(Shifted(50, 0), Shifted(50, 7.5)), 0.02);
  const auto Differences = [](int Count) {
    std::vector<double> Values;
    for (int I = 1; I <= Count; ++I) Values.push_back(I % 3 == 0 ? -I : I);
    return Values;
  };
  EXPECT_NEAR(WilcoxonSignedRankP(Differences(50)), 0.027063492176047917, 1e-12);
  EXPECT_NEAR(WilcoxonSignedRankP(Differences(49)), 0.042433, 0.003) << "exact, beside the approximation's 0.042433";
}

TEST(RankTestsTest, HolmStepsDownThroughTheOrderedPValues)
{
  struct TCase {
    std::vector<double> P, Adjusted;
  };
  for (const TCase& Case : {TCase{{0.01, 0.04, 0.03, 0.005}, {0.03, 0.06, 0.06, 0.02}}, TCase{{0.5, 0.6}, {1, 1}},
                            TCase{{0.02}, {0.02}}, TCase{{}, {}}}) {
    const std::vector<double> Adjusted = HolmAdjusted(Case.P);
    ASSERT_EQ(Adjusted.size(), Case.Adjusted.size());
    for (size_t I = 0; I < Adjusted.size(); ++I) EXPECT_NEAR(Adjusted[I], Case.Adjusted[I], 1e-15) << I;
  }
}

// Samples whose logarithms are 0.10 + 0.01 i and 0.01 j (i, j = 0..4): the 25 differences are
// 0.06 ... 0.14 with counts 1, 2, 3, 4, 5, 4, 3, 2, 1, so the median is 0.10, and at 95 % the
// U distribution of 5 and 5 leaves out two at each end (2 P(U <= 2) = 8/252 <= 0.05 <
// 2 P(U <= 3) = 14/252): the interval is [d(3), d(23)] = [0.07, 0.13].
TEST(RankTestsTest, HodgesLehmannRatioWithItsIntervalAndTest)
{
  std::vector<double> A, B;
  for (int I = 0; I < 5; ++I) {
    A.push_back(std::exp(0.10 + 0.01 * I));
    B.push_back(std::exp(0.01 * I));
  }
  const TRatioEstimate Apart = HodgesLehmannRatio(A, B);
  EXPECT_NEAR(Apart.Ratio, std::exp(0.10), 1e-12);
  ASSERT_TRUE(Apart.Interval);
  EXPECT_NEAR(Apart.Interval->Low, std::exp(0.07), 1e-12);
  EXPECT_NEAR(Apart.Interval->High, std::exp(0.13), 1e-12);
  EXPECT_NEAR(Apart.PValue, 2.0 / 252, 1e-12);
  EXPECT_NEAR(HodgesLehmannRatio(B, A).Ratio, std::exp(-0.10), 1e-12);

  const TRatioEstimate Same = HodgesLehmannRatio(B, B);
  EXPECT_NEAR(Same.Ratio, 1, 1e-12);
  ASSERT_TRUE(Same.Interval);
  EXPECT_LT(Same.Interval->Low, 1);
  EXPECT_GT(Same.Interval->High, 1);
  EXPECT_EQ(Same.PValue, 1);

  EXPECT_FALSE(HodgesLehmannRatio(std::vector<double>{1, 2, 3}, std::vector<double>{4, 5, 6}).Interval)
      << "3 and 3: even [min, max] covers only 90 %";
  EXPECT_TRUE(std::isnan(HodgesLehmannRatio({}, B).Ratio));
}

// The interval leaves out 1 exactly when the test rejects, whatever the samples.
TEST(RankTestsTest, HodgesLehmannIntervalAgreesWithTheTest)
{
  std::mt19937 Generator(7);
  for (int Trial = 0; Trial < 200; ++Trial) {
    std::vector<double> A, B;
    const double Shift = 1 + 0.004 * (Trial % 10);
    for (int I = 0; I < 4 + Trial % 9; ++I) A.push_back(Shift * (1 + 0.01 * Generator() / Generator.max()));
    for (int I = 0; I < 4 + Trial % 7; ++I) B.push_back(1 + 0.01 * Generator() / Generator.max());
    const TRatioEstimate Estimate = HodgesLehmannRatio(A, B);
    ASSERT_TRUE(Estimate.Interval);
    const bool LeavesOutOne = Estimate.Interval->Low > 1 || Estimate.Interval->High < 1;
    EXPECT_EQ(LeavesOutOne, Estimate.PValue < 0.05) << "trial " << Trial << ", p " << Estimate.PValue;
  }
}

}  // namespace
