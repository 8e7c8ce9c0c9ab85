/*
 * Checks the summary statistics of a sample against values worked by hand: quantiles, the
 * rank-based interval of the median, and three spreads in per cent. NaN marks a missing value and
 * is dropped before anything is ranked; where no answer exists, the numbers come back as NaN and
 * the interval as an empty optional.
 */
#include "stats/SampleSummary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double Missing = std::numeric_limits<double>::quiet_NaN();

TEST(SampleSummaryTest, QuantilesInterpolateBetweenOrderStatisticsAndSkipMissingValues)
{
  // Sorted, 1 2 3 4 remain. Quantile p lies at position p × (n - 1) counted from 0: 0.25 × 3 =
  // 0.75 gives 1.75, and 0.5 × 3 = 1.5 gives 2.5.
  const std::vector<double> Values{4, Missing, 1, 3, 2};
  EXPECT_DOUBLE_EQ(Median(Values), 2.5);
  EXPECT_DOUBLE_EQ(Quantile(Values, 0.25), 1.75);
  EXPECT_DOUBLE_EQ(Quantile(Values, 0), 1);
  EXPECT_DOUBLE_EQ(Quantile(Values, 1), 4);
  EXPECT_DOUBLE_EQ(Median(std::vector<double>{7, 3, 5}), 5);
  EXPECT_TRUE(std::isnan(Median(std::vector<double>{Missing})));
  EXPECT_TRUE(std::isnan(Median({})));
}

// The ranks of the order statistics that bound the median, as the binomial tables give them.
TEST(SampleSummaryTest, MedianIntervalTakesTheBinomialOrderStatistics)
{
  struct TCase {
    int Count;
    double Confidence;
    int LowRank;  // 0: no finite interval
    int HighRank;
  };
  // The two ranks are symmetric, adding up to Count + 1. For 9 values at 95 %, leaving out one at
  // each end costs 2 × (1 + 9) / 512 = 0.039, which fits in 0.05; for 8 it costs 2 × 9 / 256 =
  // 0.070, so the extremes stay.
  for (const TCase& Case : {TCase{5, 0.95, 0, 0}, TCase{6, 0.95, 1, 6}, TCase{8, 0.95, 1, 8}, TCase{9, 0.95, 2, 8},
                            TCase{10, 0.95, 2, 9}, TCase{20, 0.95, 6, 15}, TCase{30, 0.95, 10, 21},
                            TCase{7, 0.99, 0, 0}, TCase{8, 0.99, 1, 8}, TCase{20, 0.99, 4, 17}}) {
    // The values 10, 20, ... given in a scrambled order, so that rank r is the value 10 r.
    std::vector<double> Values;
    // Gives each rank once only while Count is no multiple of 11; 8 values come as 10, 40, 70, 20,
    // 50, 80, 30, 60.
    for (int I = 0; I < Case.Count; ++I) Values.push_back(10.0 * ((I * 11) % Case.Count + 1));
    const std::optional<TInterval> Interval = MedianInterval(Values, Case.Confidence);
    SCOPED_TRACE(testing::Message() << Case.Count << " values at " << Case.Confidence);
    if (Case.LowRank == 0) {
      EXPECT_FALSE(Interval);
      continue;
    }
    ASSERT_TRUE(Interval);
    EXPECT_EQ(Interval->Low, 10.0 * Case.LowRank);
    EXPECT_EQ(Interval->High, 10.0 * Case.HighRank);
  }
  // Even the full range misses the median with probability 2 / 2^n: 2/32 = 0.0625 is too much for
  // 95 %, 2/64 = 0.031 is not.
  EXPECT_EQ(SmallestSampleForMedianInterval(0.95), 6);
  EXPECT_EQ(SmallestSampleForMedianInterval(0.99), 8);
}

TEST(SampleSummaryTest, SpreadsInPerCentOfTheMedian)
{
  struct TCase {
    std::vector<double> Values;
    double Interquartile, AbsoluteDeviation, Range;
  };
  // The range is relative to the midpoint of the extremes, not the median: (10 + 1000) / 2 = 505
  // in the second case. The other two spreads divide by the median; for 1 to 5 they are 2/3 and
  // 1/3.
  for (const TCase& Case :
       {TCase{{1, 2, 3, 4, 5}, 200.0 / 3, 100.0 / 3, 400.0 / 3},
        // One value far out moves the range, not the robust spreads.
        TCase{{10, 10, 10, 10, 1000}, 0, 0, 990.0 / 505 * 100}, TCase{{100, 102, Missing, 98, 101, 99}, 2, 1, 4}}) {
    SCOPED_TRACE(testing::PrintToString(Case.Values));
    EXPECT_NEAR(InterquartileRangePercent(Case.Values), Case.Interquartile, 1e-9);
    EXPECT_NEAR(MedianAbsoluteDeviationPercent(Case.Values), Case.AbsoluteDeviation, 1e-9);
    EXPECT_NEAR(RangePercent(Case.Values), Case.Range, 1e-9);
  }
  EXPECT_TRUE(std::isnan(RangePercent({})));
  // The midpoint is 0 here, so no percentage exists.
  EXPECT_TRUE(std::isnan(RangePercent(std::vector<double>{0, 0})));
}

}  // namespace
