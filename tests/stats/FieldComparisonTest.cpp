#include "stats/FieldComparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double Missing = std::numeric_limits<double>::quiet_NaN();

// Rounds as this machine gives them: a drift common to the whole round (up to +-10 %, larger
// than the differences looked for) times each candidate's own cost times a noise of its own
// (+-1 %). The generator's raw output is used, so the samples are the same everywhere.
std::vector<std::vector<double>> PairedRounds(const std::vector<double>& Costs, int Rounds, unsigned Seed)
{
  std::mt19937 Generator(Seed);
  const auto Uniform = [&](double Half) { return 1 + Half * (2.0 * Generator() / Generator.max() - 1); };
  std::vector<std::vector<double>> Values(Costs.size());
  for (int Round = 0; Round < Rounds; ++Round) {
    const double Drift = Uniform(0.10);
    for (size_t Candidate = 0; Candidate < Costs.size(); ++Candidate)
      Values[Candidate].push_back(Costs[Candidate] * Drift * Uniform(0.01));
  }
  return Values;
}

// Over many independent fields of 12 rounds: a candidate truly slower leaves the group every
// time, a true tie stays in it (a 5 % test splits a tie in about 1 field of 20, so the share is
// checked, not one field), and the ratio's 95 % interval holds the true ratio about as often as
// it says.
TEST(FieldComparisonTest, GroupsWhatThePairedRoundsCannotTellApart)
{
  enum TMembership { Always, Never, Mostly };
  struct TCase {
    const char* What;
    std::vector<double> Costs;
    std::vector<TMembership> InGroup;
    bool Separated;  // in nearly every field, or in nearly none
  };
  constexpr int Fields = 200;
  for (const TCase& Case : {
           TCase{"clearly separated", {105, 100, 110}, {Never, Always, Never}, true},
           TCase{"clearly tied", {100, 100, 100}, {Mostly, Mostly, Mostly}, false},
           TCase{"a tie at the top, then two slower", {120, 100, 100, 104}, {Never, Mostly, Mostly, Never}, true},
           TCase{"3 % apart under a 10 % drift", {103, 100}, {Never, Always}, true},
       }) {
    SCOPED_TRACE(Case.What);
    std::vector<int> Members(Case.Costs.size()), Covered(Case.Costs.size());
    int Separated = 0;
    for (unsigned Seed = 1; Seed <= Fields; ++Seed) {
      const TFieldComparison Field = CompareField(PairedRounds(Case.Costs, 12, Seed));
      ASSERT_TRUE(Field.Fastest);
      Separated += Field.Separated;
      EXPECT_EQ(Field.Next.has_value(), Field.FastestGroup.size() < Case.Costs.size());
      for (size_t Index = 0; Index < Case.Costs.size(); ++Index) {
        const TComparedCandidate& Candidate = Field.Candidates[Index];
        Members[Index] += Candidate.InFastestGroup;
        EXPECT_EQ(Candidate.PValueVsFastest.has_value(), Index != *Field.Fastest);
        const double TrueRatio = Case.Costs[Index] / Case.Costs[*Field.Fastest];
        ASSERT_TRUE(Candidate.RatioInterval);
        Covered[Index] += Candidate.RatioInterval->Low <= TrueRatio && TrueRatio <= Candidate.RatioInterval->High;
      }
    }
    for (size_t Index = 0; Index < Case.Costs.size(); ++Index) {
      SCOPED_TRACE(testing::Message() << "candidate " << Index);
      switch (Case.InGroup[Index]) {
        case Always: EXPECT_EQ(Members[Index], Fields); break;
        case Never: EXPECT_EQ(Members[Index], 0); break;
        case Mostly: EXPECT_GE(Members[Index], Fields * 9 / 10); break;
      }
      // The fastest's own ratio is 1 exactly; a tied one's reference is the luckier of the two,
      // which shifts its ratio a little, so its coverage is looser.
      EXPECT_GE(Covered[Index], Fields * 8 / 10);
    }
    if (Case.Separated) EXPECT_GE(Separated, Fields * 9 / 10);
    else EXPECT_LE(Separated, Fields / 10);
  }
}

TEST(FieldComparisonTest, PairsOnlyTheRoundsBothCompletedAndLeavesFailuresOut)
{
  std::vector<std::vector<double>> Values = PairedRounds({100, 110, 100}, 12, 4);
  Values[1][3] = Missing;  // one failed round: eleven pairs remain
  Values[2].assign(12, Missing);
  const TFieldComparison Field = CompareField(Values);
  EXPECT_EQ(Field.Fastest, 0u);
  EXPECT_EQ(Field.FastestGroup, std::vector<size_t>{0});
  EXPECT_EQ(Field.Candidates[1].Rounds, 11u);
  EXPECT_LT(*Field.Candidates[1].PValueVsFastest, 0.05);
  EXPECT_EQ(Field.Next, 1u);
  const TComparedCandidate& Failed = Field.Candidates[2];
  EXPECT_EQ(Failed.Rounds, 0u);
  EXPECT_FALSE(Failed.InFastestGroup);
  EXPECT_FALSE(Failed.PValueVsFastest);
  EXPECT_TRUE(std::isnan(Failed.Median));

  EXPECT_FALSE(CompareField({{Missing}, {Missing}}).Fastest);
}

// With too few rounds for any test to reach 5 %, nothing can be told apart: the honest answer
// is one group, not a ranking.
TEST(FieldComparisonTest, TooFewRoundsToTellAnythingApart)
{
  const TFieldComparison Field = CompareField(PairedRounds({100, 120, 150}, 4, 5));
  EXPECT_EQ(Field.FastestGroup, (std::vector<size_t>{0, 1, 2}));
  EXPECT_FALSE(Field.Separated);
  EXPECT_FALSE(Field.Candidates[1].RatioInterval) << "below six rounds no 95 % interval";
}

}  // namespace
