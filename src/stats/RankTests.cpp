#include "stats/RankTests.h"

#include <algorithm>
#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <map>
#include <numeric>
#include <utility>

namespace {

// Below this many values the exact null distributions are cheap (a few million additions at
// most) and the normal approximation is still visibly off in the tails.
constexpr size_t ExactBelow = 50;

std::vector<double> Present(std::span<const double> Values)
{
  std::vector<double> Kept;
  for (const double Value : Values)
    if (!std::isnan(Value)) Kept.push_back(Value);
  return Kept;
}

// Mid-ranks (1-based) of the values, and the tie correction sum of t^3 - t over groups of t
// equal values.
struct TRanks {
  std::vector<double> Ranks;
  double TieSum = 0;
};

TRanks RankValues(const std::vector<double>& Values)
{
  std::vector<size_t> Order(Values.size());
  std::iota(Order.begin(), Order.end(), 0);
  std::sort(Order.begin(), Order.end(), [&](size_t L, size_t R) { return Values[L] < Values[R]; });
  TRanks Result;
  Result.Ranks.resize(Values.size());
  for (size_t First = 0; First < Order.size();) {
    size_t Last = First + 1;
    while (Last < Order.size() && Values[Order[Last]] == Values[Order[First]]) ++Last;
    const double MidRank = (double(First) + double(Last) + 1) / 2;
    for (size_t I = First; I < Last; ++I) Result.Ranks[Order[I]] = MidRank;
    const double Tied = double(Last - First);
    Result.TieSum += Tied * Tied * Tied - Tied;
    First = Last;
  }
  return Result;
}

// Two-sided p from the counts of the statistic's values under the null hypothesis (Counts[s]
// ways to reach s) and the observed value.
double TwoSidedExact(const std::vector<double>& Counts, size_t Observed)
{
  const double All = std::accumulate(Counts.begin(), Counts.end(), 0.0);
  const double AtMost = std::accumulate(Counts.begin(), Counts.begin() + Observed + 1, 0.0);
  const double AtLeast = std::accumulate(Counts.begin() + Observed, Counts.end(), 0.0);
  return std::min(1.0, 2 * std::min(AtMost, AtLeast) / All);
}

double TwoSidedNormal(double Statistic, double Mean, double Variance)
{
  if (Variance <= 0) return 1;
  const double Distance = std::max(0.0, std::abs(Statistic - Mean) - 0.5);
  const boost::math::normal_distribution<double> Standard;
  return std::min(1.0, 2 * boost::math::cdf(boost::math::complement(Standard, Distance / std::sqrt(Variance))));
}

// The counts of each value of U (0 to m n) over the C(m+n, m) equally likely arrangements of
// m and n values. Ways[j] holds them for i and j values, built by the recurrence on whether
// the largest value belongs to the first sample (adding j to U) or not; one row of i is kept
// at a time. Kept per size, since a comparison asks for the same sizes over and over.
const std::vector<double>& MannWhitneyNullCounts(size_t M, size_t N)
{
  thread_local std::map<std::pair<size_t, size_t>, std::vector<double>> Known;
  const auto [Found, New] = Known.try_emplace({M, N});
  if (!New) return Found->second;
  std::vector<std::vector<double>> Ways(N + 1, std::vector<double>{1.0});
  for (size_t I = 1; I <= M; ++I) {
    for (size_t J = 1; J <= N; ++J) {
      std::vector<double> Next(I * J + 1, 0.0);
      for (size_t S = 0; S < Ways[J].size(); ++S) Next[S + J] += Ways[J][S];      // i-1 and j: largest in A
      for (size_t S = 0; S < Ways[J - 1].size(); ++S) Next[S] += Ways[J - 1][S];  // i and j-1: largest in B
      Ways[J] = std::move(Next);
    }
  }
  return Found->second = std::move(Ways[N]);
}

// The rank k of the order statistics d(k), d(m n + 1 - k) of the m n pairwise differences
// that bound the shift with the confidence: the largest k with 2 P(U < k) <= 1 - Confidence,
// 0 when even the extremes fall short.
size_t ShiftIntervalTrim(size_t M, size_t N, double Confidence)
{
  if (M < ExactBelow && N < ExactBelow) {
    const std::vector<double>& Counts = MannWhitneyNullCounts(M, N);
    const double All = std::accumulate(Counts.begin(), Counts.end(), 0.0);
    size_t Trim = 0;
    double AtMostTrim = Counts[0];  // P(U <= Trim) times All
    while (2 * AtMostTrim / All <= 1 - Confidence) AtMostTrim += Counts[++Trim];
    return Trim;
  }
  const double Pairs = double(M) * double(N);
  const boost::math::normal_distribution<double> Standard;
  const double Z = boost::math::quantile(Standard, 1 - (1 - Confidence) / 2);
  const double Trim = std::floor(Pairs / 2 - Z * std::sqrt(Pairs * double(M + N + 1) / 12));
  return Trim > 0 ? size_t(Trim) : 0;
}

}  // namespace

double WilcoxonSignedRankP(std::span<const double> Differences)
{
  std::vector<double> Magnitudes;
  std::vector<bool> Positive;
  for (const double Difference : Present(Differences)) {
    if (Difference == 0) continue;
    Magnitudes.push_back(std::abs(Difference));
    Positive.push_back(Difference > 0);
  }
  const size_t Count = Magnitudes.size();
  if (Count == 0) return 1;
  const TRanks Ranked = RankValues(Magnitudes);
  double PositiveRankSum = 0;
  for (size_t I = 0; I < Count; ++I)
    if (Positive[I]) PositiveRankSum += Ranked.Ranks[I];

  const double N = double(Count);
  if (Count < ExactBelow && Ranked.TieSum == 0) {
    // Ways[s]: the subsets of the ranks 1..n that sum to s, each equally likely under the null.
    std::vector<double> Ways(Count * (Count + 1) / 2 + 1, 0.0);
    Ways[0] = 1;
    for (size_t Rank = 1; Rank <= Count; ++Rank)
      for (size_t Sum = Ways.size() - 1; Sum >= Rank; --Sum) Ways[Sum] += Ways[Sum - Rank];
    return TwoSidedExact(Ways, size_t(PositiveRankSum));
  }
  return TwoSidedNormal(PositiveRankSum, N * (N + 1) / 4, N * (N + 1) * (2 * N + 1) / 24 - Ranked.TieSum / 48);
}

double MannWhitneyUP(std::span<const double> A, std::span<const double> B)
{
  const std::vector<double> First = Present(A), Second = Present(B);
  if (First.empty() || Second.empty()) return 1;
  std::vector<double> Pooled = First;
  Pooled.insert(Pooled.end(), Second.begin(), Second.end());
  const TRanks Ranked = RankValues(Pooled);
  const double M = double(First.size()), N = double(Second.size());
  const double RankSumOfFirst = std::accumulate(Ranked.Ranks.begin(), Ranked.Ranks.begin() + First.size(), 0.0);
  const double U = RankSumOfFirst - M * (M + 1) / 2;

  if (First.size() < ExactBelow && Second.size() < ExactBelow && Ranked.TieSum == 0)
    return TwoSidedExact(MannWhitneyNullCounts(First.size(), Second.size()), size_t(U));
  const double Total = M + N;
  const double Variance = M * N / 12 * ((Total + 1) - Ranked.TieSum / (Total * (Total - 1)));
  return TwoSidedNormal(U, M * N / 2, Variance);
}

std::vector<double> HolmAdjusted(std::span<const double> PValues)
{
  std::vector<size_t> Order(PValues.size());
  std::iota(Order.begin(), Order.end(), 0);
  std::stable_sort(Order.begin(), Order.end(), [&](size_t L, size_t R) { return PValues[L] < PValues[R]; });
  std::vector<double> Adjusted(PValues.size());
  double Running = 0;
  for (size_t Step = 0; Step < Order.size(); ++Step) {
    Running = std::max(Running, std::min(1.0, double(Order.size() - Step) * PValues[Order[Step]]));
    Adjusted[Order[Step]] = Running;
  }
  return Adjusted;
}

TRatioEstimate HodgesLehmannRatio(std::span<const double> A, std::span<const double> B, double Confidence)
{
  std::vector<double> LogA, LogB;
  for (const double Value : Present(A))
    if (Value > 0) LogA.push_back(std::log(Value));
  for (const double Value : Present(B))
    if (Value > 0) LogB.push_back(std::log(Value));
  TRatioEstimate Estimate;
  if (LogA.empty() || LogB.empty()) return Estimate;
  std::vector<double> Differences;
  Differences.reserve(LogA.size() * LogB.size());
  for (const double X : LogA)
    for (const double Y : LogB) Differences.push_back(X - Y);
  std::sort(Differences.begin(), Differences.end());
  const size_t Middle = Differences.size() / 2;
  const double Shift =
      Differences.size() % 2 ? Differences[Middle] : (Differences[Middle - 1] + Differences[Middle]) / 2;
  Estimate.Ratio = std::exp(Shift);
  if (const size_t Trim = ShiftIntervalTrim(LogA.size(), LogB.size(), Confidence); Trim > 0)
    Estimate.Interval = TInterval{std::exp(Differences[Trim - 1]), std::exp(Differences[Differences.size() - Trim])};
  Estimate.PValue = MannWhitneyUP(LogA, LogB);
  return Estimate;
}
