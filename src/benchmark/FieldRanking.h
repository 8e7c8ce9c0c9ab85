// The ranking of each precision's candidates from paired rounds, and the rounds measured until
// it is decided: until the fastest group stands apart from the next candidate, or every ratio
// to the fastest is known closely enough, or the time is up.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "benchmark/InterleavedRounds.h"
#include "stats/FieldComparison.h"

// Why the rounds of a precision stopped, as the JSON and the summary name it.
enum class TEndedBy { Separated, TargetCi, TimeLimit, Repetitions };
const char* EndedByWord(TEndedBy EndedBy);  // "separated", "target_ci", "time_limit", "repetitions"

// One precision's candidates, compared over the rounds by their nanoseconds per call.
struct TPrecisionRanking {
  TPrecision Precision;
  std::vector<size_t> Members;  // positions in the field, in the field's order
  TFieldComparison Comparison;  // its Candidates in the order of Members
};

// Splits the field by precision, in the order of AllPrecisions, and compares each part over
// its per-round values; Values[i] belongs to Field[i].
std::vector<TPrecisionRanking> RankByPrecision(const std::vector<TFieldCandidate>& Field,
                                               const std::vector<std::vector<double>>& Values);

// Separated when the fastest group stands apart from the next; TargetCi when every ratio
// interval is narrower than TargetCiPercent of its ratio. Nothing while neither holds.
std::optional<TEndedBy> Decided(const TPrecisionRanking& Ranking, double TargetCiPercent);

struct TRoundsGoal {
  int MinimumRounds = 2;  // measured whatever the rankings say
  // The rankings are first judged after this many rounds, then each time the rounds have grown
  // by half: a test repeated after every round would, by chance alone, call a difference
  // sooner or later.
  int FirstLook = 20;
  double TimeLimitSeconds = 30;  // no round is begun after this much time; 0: MinimumRounds only
  double TargetCiPercent = 1;
  int MaximumRounds = 2000;  // a bound on the memory the rounds keep
};

// Measures rounds until every precision's ranking is decided (judged at the goal's looks) or the
// goal's bounds are reached, and says per precision (in the order of RankByPrecision) what ended
// them: its decision, else TimeLimit, or Repetitions when only the minimum was asked for. A precision of one candidate
// has nothing to rank and waits for no decision. NowNanoseconds is the clock the time limit
// counts on; AfterRound, when given, learns the rounds measured so far.
std::vector<TEndedBy> MeasureUntilDecided(TInterleavedRounds& Rounds, const std::vector<TFieldCandidate>& Field,
                                          const TRoundsGoal& Goal, const std::function<int64_t()>& NowNanoseconds,
                                          const std::function<void(size_t Rounds)>& AfterRound = {});
