// Which candidates of a field are fastest, and how sure that is, from paired rounds: each round
// times every candidate once, close together, so the machine's slow drift (load, the core
// clock) falls on all of them alike and cancels in their ratios.
//
//   const TFieldComparison Field = CompareField(TotalsPerCandidatePerRound);
//   for (const size_t Index : Field.FastestGroup) ...  // cannot be told from the fastest
//
// Values are "smaller is faster" (a time, a total, cycles per call); every candidate has one
// value per round, the same rounds for all, and NaN where it failed in that round.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "stats/SampleSummary.h"

struct TComparedCandidate {
  size_t Rounds = 0;                        // rounds with a value
  double Median = 0;                        // NaN when it has none
  std::optional<TInterval> MedianInterval;  // at 95 %, when the rounds suffice
  // The median of its per-round ratios to the fastest (over rounds where both have a value),
  // with that median's 95 % interval; 1 and [1, 1] for the fastest itself.
  double RatioToFastest = 0;
  std::optional<TInterval> RatioInterval;
  // The two-sided Wilcoxon signed-rank p-value of log(ratio) against 0, Holm-adjusted over all
  // comparisons with the fastest; none for the fastest and for a candidate without values.
  std::optional<double> PValueVsFastest;
  bool InFastestGroup = false;
};

struct TFieldComparison {
  std::vector<TComparedCandidate> Candidates;  // in the order given
  std::optional<size_t> Fastest;               // lowest median; none when nothing has a value
  // The fastest and every candidate with an adjusted p-value of at least Alpha, by median.
  std::vector<size_t> FastestGroup;
  // The candidate of lowest median outside the group, when there is one.
  std::optional<size_t> Next;
  // True when Next is slower than every member of the group (median per-round ratio above 1)
  // and told apart from each (paired Wilcoxon tests, Holm-adjusted over the members, below
  // Alpha): more rounds would not be expected to move the boundary. False without a Next.
  bool Separated = false;
};

TFieldComparison CompareField(const std::vector<std::vector<double>>& ValuesPerCandidatePerRound, double Alpha = 0.05);
