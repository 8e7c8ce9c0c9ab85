// Summaries of one sample of timings that a burst of load cannot move far: the median and its
// distribution-free interval, and spreads that do not grow with the number of values.
// Every function takes the values in any order and ignores NaN, which stands for a missing
// value (a run that failed); with no value left the result is NaN (or no interval).
#pragma once

#include <optional>
#include <span>

double Median(std::span<const double> Values);

// The P-quantile (0 <= P <= 1), linearly interpolated between the order statistics as most
// statistics packages do by default (Hyndman and Fan's type 7): Quantile(V, 0.5) == Median(V).
double Quantile(std::span<const double> Values, double P);

struct TInterval {
  double Low;
  double High;
};

// The interval [x(k), x(n+1-k)] between two order statistics that holds the true median with
// at least the given confidence whatever the distribution: k is the largest rank with
// 2 P(B < k) <= 1 - Confidence for B ~ Binomial(n, 1/2). No interval when even [min, max]
// falls short, i.e. below SmallestSampleForMedianInterval(Confidence) values.
std::optional<TInterval> MedianInterval(std::span<const double> Values, double Confidence = 0.95);

// The fewest values that give MedianInterval a finite interval: 6 at 95 %, 8 at 99 %.
int SmallestSampleForMedianInterval(double Confidence = 0.95);

// Spreads in per cent of the median: the interquartile range (Q3 - Q1, by Quantile) and the
// median absolute deviation (unscaled). Both stay put as values are added, unlike the range.
double InterquartileRangePercent(std::span<const double> Values);
double MedianAbsoluteDeviationPercent(std::span<const double> Values);

// 100 x (max - min) / the mean of max and min: the "Spread %" the tables have always shown.
// NaN with no value or when that mean is not positive.
double RangePercent(std::span<const double> Values);
