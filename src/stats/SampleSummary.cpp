/*
 * Reduces a sample to order statistics: medians, quantiles, an interval for the median and
 * relative spreads. The public functions work on a sorted copy without NaN made by SortedPresent,
 * so the caller's data is untouched and the helpers may assume sorted, NaN-free input.
 */
#include "stats/SampleSummary.h"

#include <algorithm>
#include <boost/math/distributions/binomial.hpp>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

std::vector<double> SortedPresent(std::span<const double> Values)
{
  std::vector<double> Sorted;
  Sorted.reserve(Values.size());
  for (const double Value : Values)
    if (!std::isnan(Value)) Sorted.push_back(Value);
  std::sort(Sorted.begin(), Sorted.end());
  return Sorted;
}

double SortedQuantile(const std::vector<double>& Sorted, double P)
{
  if (Sorted.empty()) return NotANumber;
  // For four values and P = 0.25 the position is 0.75, so the result lies three quarters of the
  // way from the first value to the second.
  const double Position = std::clamp(P, 0.0, 1.0) * double(Sorted.size() - 1);
  const size_t Below = size_t(std::floor(Position));
  // At P = 1 Below is already the last index; the limit keeps Above inside the vector.
  const size_t Above = std::min(Below + 1, Sorted.size() - 1);
  return Sorted[Below] + (Position - double(Below)) * (Sorted[Above] - Sorted[Below]);
}

// The largest rank k (1-based) whose order statistics x(k), x(n+1-k) cover the median with the
// given confidence; 0 when none does.
size_t MedianIntervalRank(size_t Count, double Confidence)
{
  if (Count == 0) return 0;
  const boost::math::binomial_distribution<double> Ranks(double(Count), 0.5);
  // With six values, rank 1 passes at 95 % because 2 * 1/64 = 0.031, and rank 2 fails because 2 *
  // 7/64 = 0.219. The result is 1, the whole range. The limit of (Count + 1) / 2 stops the two
  // ends from crossing.
  size_t Rank = 0;
  // P(B <= k - 1) is the chance that fewer than k values fall below the median.
  while (Rank + 1 <= (Count + 1) / 2 && 2 * boost::math::cdf(Ranks, double(Rank)) <= 1 - Confidence) ++Rank;
  return Rank;
}

}  // namespace

double Median(std::span<const double> Values) { return Quantile(Values, 0.5); }

double Quantile(std::span<const double> Values, double P) { return SortedQuantile(SortedPresent(Values), P); }

std::optional<TInterval> MedianInterval(std::span<const double> Values, double Confidence)
{
  const std::vector<double> Sorted = SortedPresent(Values);
  const size_t Rank = MedianIntervalRank(Sorted.size(), Confidence);
  if (Rank == 0) return std::nullopt;
  // Rank counts from 1, so x(k) is at Rank - 1 and its mirror x(n+1-k) at size - Rank.
  return TInterval{Sorted[Rank - 1], Sorted[Sorted.size() - Rank]};
}

int SmallestSampleForMedianInterval(double Confidence)
{
  int Count = 1;
  while (MedianIntervalRank(size_t(Count), Confidence) == 0) ++Count;
  return Count;
}

double InterquartileRangePercent(std::span<const double> Values)
{
  const std::vector<double> Sorted = SortedPresent(Values);
  return 100 * (SortedQuantile(Sorted, 0.75) - SortedQuantile(Sorted, 0.25)) / SortedQuantile(Sorted, 0.5);
}

double MedianAbsoluteDeviationPercent(std::span<const double> Values)
{
  const std::vector<double> Sorted = SortedPresent(Values);
  const double Centre = SortedQuantile(Sorted, 0.5);
  std::vector<double> Deviations;
  Deviations.reserve(Sorted.size());
  // Sorted values do not give sorted distances: 1, 2, 9 around 2 yield 1, 0, 7, hence the second
  // sort.
  for (const double Value : Sorted) Deviations.push_back(std::abs(Value - Centre));
  std::sort(Deviations.begin(), Deviations.end());
  return 100 * SortedQuantile(Deviations, 0.5) / Centre;
}

double RangePercent(std::span<const double> Values)
{
  const std::vector<double> Sorted = SortedPresent(Values);
  // Must come before front() and back(), which are undefined on an empty vector.
  if (Sorted.empty()) return NotANumber;
  const double Mean = (Sorted.front() + Sorted.back()) / 2;
  return Mean > 0 ? 100 * (Sorted.back() - Sorted.front()) / Mean : NotANumber;
}
