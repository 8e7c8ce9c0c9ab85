// Rank tests that assume no distribution of the timings, and the correction that keeps a
// family of them honest. Every p-value is two-sided. NaN values are ignored as missing.
#pragma once

#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "stats/SampleSummary.h"

// Wilcoxon's signed-rank test that the differences are centred on 0 (for paired rounds, the
// logarithms of the per-round ratios). Zeros are dropped, as Wilcoxon did. Below 50 non-zero
// differences without ties the p-value is exact; otherwise it comes from the normal
// approximation with the variance corrected for ties and a continuity correction of 1/2.
// 1 when no non-zero difference is left.
double WilcoxonSignedRankP(std::span<const double> Differences);

// The Mann-Whitney U test that neither sample tends to lie above the other. Exact when both
// samples hold fewer than 50 values and no value appears in both or twice; otherwise the
// normal approximation with the tie-corrected variance and a continuity correction of 1/2.
// 1 when either sample is empty.
double MannWhitneyUP(std::span<const double> A, std::span<const double> B);

// Holm's step-down adjustment for testing all the p-values at once: reject the i-th
// hypothesis at level alpha when its adjusted p-value is below alpha; the whole family's
// chance of any false rejection then stays below alpha. Returned in the order given.
std::vector<double> HolmAdjusted(std::span<const double> PValues);

// How many times B's values A's are, from two independent samples (two machines, two runs):
// exp of the median of all m n differences log a - log b (Hodges and Lehmann), the interval
// between two of those differences' order statistics (Moses; ranks from the U distribution,
// exact below 50 values each), and the Mann-Whitney U p-value. The three come from one rank
// statistic, so without ties the interval leaves out 1 just when the p-value is below
// 1 - Confidence. Values that are not positive are ignored.
struct TRatioEstimate {
  double Ratio = std::numeric_limits<double>::quiet_NaN();  // NaN when either sample is empty
  std::optional<TInterval> Interval;                        // none when the samples are too small
  double PValue = 1;
};
TRatioEstimate HodgesLehmannRatio(std::span<const double> A, std::span<const double> B, double Confidence = 0.95);
