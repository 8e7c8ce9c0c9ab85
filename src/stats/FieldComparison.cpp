/*
 * Summarises each candidate's values, picks the lowest median as the fastest, and then decides
 * which others cannot be told from it. Each other candidate with values is paired with the fastest
 * round by round, and the logarithms of the ratios go to WilcoxonSignedRankP. The raw p-values are
 * collected first because HolmAdjusted needs the whole family at once. The fastest group must be
 * complete before Next is tested against its members.
 */
#include "stats/FieldComparison.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "stats/RankTests.h"

namespace {

// The per-round ratios of Slower to Faster and their logarithms, over the rounds where both
// have a value.
struct TPairedRatios {
  std::vector<double> Ratios;
  std::vector<double> Logarithms;
};

TPairedRatios PairRounds(const std::vector<double>& Slower, const std::vector<double>& Faster)
{
  TPairedRatios Paired;
  for (size_t Round = 0; Round < std::min(Slower.size(), Faster.size()); ++Round) {
    // Skipped rounds leave no gap, so a position in Ratios is not a round number.
    if (std::isnan(Slower[Round]) || std::isnan(Faster[Round]) || Faster[Round] <= 0 || Slower[Round] <= 0) continue;
    Paired.Ratios.push_back(Slower[Round] / Faster[Round]);
    Paired.Logarithms.push_back(std::log(Paired.Ratios.back()));
  }
  return Paired;
}

}  // namespace

TFieldComparison CompareField(const std::vector<std::vector<double>>& ValuesPerCandidatePerRound, double Alpha)
{
  const auto& Values = ValuesPerCandidatePerRound;
  TFieldComparison Field;
  Field.Candidates.resize(Values.size());
  for (size_t Index = 0; Index < Values.size(); ++Index) {
    TComparedCandidate& Candidate = Field.Candidates[Index];
    Candidate.Rounds =
        size_t(std::count_if(Values[Index].begin(), Values[Index].end(), [](double V) { return !std::isnan(V); }));
    Candidate.Median = Median(Values[Index]);
    Candidate.MedianInterval = MedianInterval(Values[Index]);
    // The strict comparison keeps the earlier of two equal medians, and the NaN test keeps a
    // candidate without values from becoming the fastest.
    if (!std::isnan(Candidate.Median) && (!Field.Fastest || Candidate.Median < Field.Candidates[*Field.Fastest].Median))
      Field.Fastest = Index;
  }
  if (!Field.Fastest) return Field;
  const size_t Fastest = *Field.Fastest;

  std::vector<size_t> Compared;
  std::vector<double> RawP;
  for (size_t Index = 0; Index < Values.size(); ++Index) {
    TComparedCandidate& Candidate = Field.Candidates[Index];
    if (Index == Fastest) {
      Candidate.RatioToFastest = 1;
      Candidate.RatioInterval = TInterval{1, 1};
      continue;
    }
    if (Candidate.Rounds == 0) {
      Candidate.RatioToFastest = std::nan("");
      continue;
    }
    const TPairedRatios Paired = PairRounds(Values[Index], Values[Fastest]);
    Candidate.RatioToFastest = Median(Paired.Ratios);
    Candidate.RatioInterval = MedianInterval(Paired.Ratios);
    // Compared and RawP grow together: RawP[i] belongs to candidate Compared[i], which is how the
    // adjusted values find their way back.
    Compared.push_back(Index);
    RawP.push_back(WilcoxonSignedRankP(Paired.Logarithms));
  }
  // Raw values 0.01, 0.04 and 0.03 become 0.03, 0.06 and 0.06, so at Alpha 0.05 just the first
  // candidate leaves the group.
  const std::vector<double> Adjusted = HolmAdjusted(RawP);
  for (size_t I = 0; I < Compared.size(); ++I) Field.Candidates[Compared[I]].PValueVsFastest = Adjusted[I];

  std::vector<size_t> ByMedian;
  // NaN medians must stay out, since they would break the ordering std::stable_sort relies on.
  for (size_t Index = 0; Index < Values.size(); ++Index)
    if (Field.Candidates[Index].Rounds > 0) ByMedian.push_back(Index);
  std::stable_sort(ByMedian.begin(), ByMedian.end(),
                   [&](size_t L, size_t R) { return Field.Candidates[L].Median < Field.Candidates[R].Median; });
  for (const size_t Index : ByMedian) {
    TComparedCandidate& Candidate = Field.Candidates[Index];
    // The dereference holds because everything in ByMedian except the fastest got a p-value above.
    // A candidate sharing no usable round with the fastest has p-value 1 and joins the group.
    Candidate.InFastestGroup = Index == Fastest || *Candidate.PValueVsFastest >= Alpha;
    if (Candidate.InFastestGroup) Field.FastestGroup.push_back(Index);
    else if (!Field.Next) Field.Next = Index;
  }

  if (Field.Next) {
    std::vector<double> VersusMembers;
    bool SlowerThanEveryMember = true;
    for (const size_t Member : Field.FastestGroup) {
      const TPairedRatios Paired = PairRounds(Values[*Field.Next], Values[Member]);
      // Without shared rounds the median is NaN, the comparison is false, and Separated stays
      // false.
      SlowerThanEveryMember = SlowerThanEveryMember && Median(Paired.Ratios) > 1;
      VersusMembers.push_back(WilcoxonSignedRankP(Paired.Logarithms));
    }
    const std::vector<double> AdjustedVersusMembers = HolmAdjusted(VersusMembers);
    Field.Separated = SlowerThanEveryMember && std::all_of(AdjustedVersusMembers.begin(), AdjustedVersusMembers.end(),
                                                           [&](double P) { return P < Alpha; });
  }
  return Field;
}
