#include "stats/RankTests.h"

#include <algorithm>
#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <numeric>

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

  if (First.size() < ExactBelow && Second.size() < ExactBelow && Ranked.TieSum == 0) {
    // Ways[i][j] holds the counts of U for samples of i and j values, built by the recurrence
    // on whether the largest value belongs to the first sample (adding j to U) or not;
    // one row of j is kept at a time.
    const size_t Rows = First.size(), Columns = Second.size();
    std::vector<std::vector<double>> Ways(Columns + 1);
    for (size_t J = 0; J <= Columns; ++J) Ways[J] = {1.0};
    for (size_t I = 1; I <= Rows; ++I) {
      Ways[0] = {1.0};
      for (size_t J = 1; J <= Columns; ++J) {
        std::vector<double> Next(I * J + 1, 0.0);
        for (size_t S = 0; S < Ways[J].size(); ++S) Next[S + J] += Ways[J][S];      // row I-1, largest in A
        for (size_t S = 0; S < Ways[J - 1].size(); ++S) Next[S] += Ways[J - 1][S];  // row I, largest in B
        Ways[J] = std::move(Next);
      }
    }
    return TwoSidedExact(Ways[Columns], size_t(U));
  }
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
