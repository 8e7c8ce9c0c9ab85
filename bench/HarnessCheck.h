// Whether the timing kernel's loop adds less than 1 % to real work, decided so that the noise
// of a loaded machine cannot decide it. Each candidate through the kernel's loop is paired with
// its own sequence inlined (the same work without the loop and the call); a round times every
// pair of a precision and data set once, in a freshly shuffled order, each timing in core
// cycles (between two clock probes), so that the clock's drift and a burst of load fall on
// both sides of a pair alike. A round's overhead is the median over the pairs of kernel ÷
// inline - 1; over the rounds it has a median and a distribution-free 95 % interval, and the
// verdict is given only when that interval lies wholly on one side of the goal.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "numeric/Precision.h"
#include "stats/SampleSummary.h"

inline constexpr double HarnessOverheadGoal = 0.01;

enum class THarnessVerdict { Met, NotMet, Undecided };

// "met", "NOT met" or "undecided".
const char* VerdictWord(THarnessVerdict Verdict);

// Met when the whole interval lies below the goal, NotMet when it lies wholly above it,
// Undecided when it straddles the goal or there is no interval.
THarnessVerdict JudgeBelowGoal(const std::optional<TInterval>& Overhead, double Goal = HarnessOverheadGoal);

// The verdict of several groups at once: NotMet when any group's is, Met when all are.
THarnessVerdict CombinedVerdict(const std::vector<THarnessVerdict>& Verdicts);

// Runs the work for a number of passes over the data set's records.
using TPassRunner = std::function<void(int Passes)>;

struct THarnessPair {
  std::string Candidate;
  TPassRunner ThroughKernel, Inline;
};

struct THarnessOverhead {
  int Rounds = 0;
  double Median = 0;                  // of the rounds' overheads, as a fraction
  std::optional<TInterval> Interval;  // 95 %, of that median
  std::vector<double> PerPair;        // each pair's median overhead over the rounds, in pair order
  double MinHz = 0, MaxHz = 0;        // the clock probe's extremes over the rounds
};

// Paired rounds of the pairs of one precision and data set (see above); a first round that is
// not counted warms the caches and the branch predictors.
THarnessOverhead MeasureHarnessOverhead(const std::vector<THarnessPair>& Pairs, int Rounds);
