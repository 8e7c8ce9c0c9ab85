/*
 * Decides when enough rounds have been measured to rank the candidates of each precision.
 * MeasureUntilDecided adds rounds to the shared TInterleavedRounds and, at widening intervals, has
 * RankByPrecision split and compare the per-round values; Decided then judges each comparison. One
 * loop serves all precisions, so the slowest one to be decided sets the number of rounds for the
 * whole field.
 */
#include "benchmark/FieldRanking.h"

#include <algorithm>
#include <cmath>

const char* EndedByWord(TEndedBy EndedBy)
{
  switch (EndedBy) {
    case TEndedBy::Separated: return "separated";
    case TEndedBy::TargetCi: return "target_ci";
    case TEndedBy::TimeLimit: return "time_limit";
    case TEndedBy::Repetitions: break;
  }
  return "repetitions";
}

std::vector<TPrecisionRanking> RankByPrecision(const std::vector<TFieldCandidate>& Field,
                                               const std::vector<std::vector<double>>& Values)
{
  std::vector<TPrecisionRanking> Rankings;
  for (const TPrecision Precision : AllPrecisions) {
    TPrecisionRanking Ranking{Precision, {}, {}};
    std::vector<std::vector<double>> Own;
    for (size_t Position = 0; Position < Field.size(); ++Position)
      if (Field[Position].Precision == Precision) {
        Ranking.Members.push_back(Position);
        Own.push_back(Values[Position]);
      }
    // A precision without candidates gets no entry, so results are matched by their order among
    // the precisions present, not by precision number.
    if (Ranking.Members.empty()) continue;
    Ranking.Comparison = CompareField(Own);
    Rankings.push_back(std::move(Ranking));
  }
  return Rankings;
}

std::optional<TEndedBy> Decided(const TPrecisionRanking& Ranking, double TargetCiPercent)
{
  const TFieldComparison& Comparison = Ranking.Comparison;
  if (Comparison.Separated) return TEndedBy::Separated;
  // Without a fastest candidate there are no ratios to judge.
  if (!Comparison.Fastest) return std::nullopt;
  const bool Narrow = std::all_of(Comparison.Candidates.begin(), Comparison.Candidates.end(), [&](const auto& C) {
    // A candidate that failed in every round has nothing left to narrow.
    if (C.Rounds == 0) return true;
    // The width is relative to the ratio: an interval from 1.49 to 1.51 around 1.50 is 1.33 % wide
    // and misses a target of 1 %. A missing interval counts as not narrow.
    return C.RatioInterval && 100 * (C.RatioInterval->High - C.RatioInterval->Low) / C.RatioToFastest < TargetCiPercent;
  });
  if (Narrow) return TEndedBy::TargetCi;
  return std::nullopt;
}

std::vector<TEndedBy> MeasureUntilDecided(TInterleavedRounds& Rounds, const std::vector<TFieldCandidate>& Field,
                                          const TRoundsGoal& Goal, const std::function<int64_t()>& NowNanoseconds,
                                          const std::function<void(size_t Rounds)>& AfterRound)
{
  const int64_t Start = NowNanoseconds();
  const auto OutOfTime = [&] { return double(NowNanoseconds() - Start) / 1e9 >= Goal.TimeLimitSeconds; };
  const TEndedBy Otherwise = Goal.TimeLimitSeconds > 0 ? TEndedBy::TimeLimit : TEndedBy::Repetitions;
  int NextLook = std::max(Goal.MinimumRounds, Goal.FirstLook);
  while (true) {
    Rounds.MeasureRound();
    const int Measured = int(Rounds.Rounds().size());
    if (AfterRound) AfterRound(Measured);
    if (Measured < Goal.MinimumRounds) continue;
    // Reaching a bound forces a last look, so the rankings are judged on all rounds even between
    // two scheduled looks.
    const bool Bounded = Goal.TimeLimitSeconds <= 0 || OutOfTime() || Measured >= Goal.MaximumRounds;
    if (!Bounded && Measured < NextLook) continue;
    // From 20 the looks fall at 30, 45, 67 and 100 rounds. The +1 keeps the schedule moving from
    // 1, where half as much again rounds down to 1.
    NextLook = std::max(NextLook + 1, NextLook * 3 / 2);

    std::vector<std::vector<double>> Values;
    for (size_t Candidate = 0; Candidate < Field.size(); ++Candidate) Values.push_back(Rounds.NsPerCall(Candidate));
    std::vector<TEndedBy> EndedBy;
    bool AllDecided = true;
    for (const TPrecisionRanking& Ranking : RankByPrecision(Field, Values)) {
      const std::optional<TEndedBy> Decision =
          Ranking.Members.size() == 1 ? std::nullopt : Decided(Ranking, Goal.TargetCiPercent);
      // A lone candidate neither delays the end nor claims a decision; it is reported as
      // Repetitions.
      AllDecided = AllDecided && (Decision || Ranking.Members.size() == 1);
      EndedBy.push_back(Decision.value_or(Ranking.Members.size() == 1 ? TEndedBy::Repetitions : Otherwise));
    }
    if (AllDecided || Bounded) return EndedBy;
  }
}
