/*
 * Checks how accuracy rows are grouped, ranked and printed, using a small fixed set of hand-made
 * rows. The helper fills each row with chosen figures, so the expected groups and scores can be
 * worked out by hand. Both tests pass the same constant Rows first to the function that computes
 * groups or ranks, then to FormatAccuracyTable, and look for matching text in the table. A change
 * to Rows can therefore shift the expectations of both.
 */
#include "accuracy/AccuracyReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TAccuracyRow Row(const char* Name, TPrecision Precision, TInputSet Set, double AmplitudeMax, double PhaseMax,
                 double Mean = 0.25, std::size_t Measured = 10)
{
  TAccuracyRow Row = EmptyAccuracyRow(Name, false, Precision, Set);
  Row.Inputs = 10;
  Row.Measured = Measured;
  Row.Faults = 10 - Measured;
  // With nothing measured, the figures and the worst input stay as EmptyAccuracyRow left them; F
  // takes this path, with 10 faults.
  if (Measured == 0) return Row;
  Row.AmplitudeMax = AmplitudeMax;
  Row.PhaseMax = PhaseMax;
  Row.AmplitudeMean = Row.PhaseMean = Mean;
  Row.WorstInput = {"1", "0", "1", "0"};
  // A tie counts as amplitude: C's sweep row (0.5 and 0.5) gets that, A's data row (0.5 and 3)
  // gets phase.
  Row.WorstField = PhaseMax > AmplitudeMax ? "phase" : "amplitude";
  return Row;
}

constexpr TPrecision D = TPrecision::Double;
constexpr TInputSet Data = TInputSet::Data, Sweep = TInputSet::Sweep;

// A and B agree on both sets; C agrees with them on one set only; E is as good as A but
// for its means; F measured nothing; the extended row ranks apart.
const std::vector<TAccuracyRow> Rows = {
    Row("A", D, Data, 0.5, 3),  Row("A", D, Sweep, 0.5, 1),   Row("B", D, Data, 0.5, 3),
    Row("B", D, Sweep, 0.5, 1), Row("C", D, Data, 0.5, 3),    Row("C", D, Sweep, 0.5, 0.5),
    Row("E", D, Data, 3, 0.5, 0.125), Row("E", D, Sweep, 1, 0.5, 0.125), Row("F", D, Data, 0, 0, 0, 0),
    Row("X", TPrecision::Extended, Data, 0.5, 0.5),
};

TEST(AccuracyReportTest, RowsOfTheSameFiguresAreGatheredAtTheFirstOfThem)
{
  std::vector<std::vector<std::string>> Names;
  for (const auto& Group : GroupsOfEqualFigures(Rows)) {
    Names.emplace_back();
    for (const TAccuracyRow* Member : Group) Names.back().push_back(Member->Name + "/" + InputSetName(Member->Set));
  }
  // X has the figures of C's sweep row, 0.5 and 0.5 with mean 0.25, yet must keep a group of its
  // own.
  EXPECT_EQ(Names, (std::vector<std::vector<std::string>>{{"A/data", "B/data", "C/data"},
                                                          {"A/sweep", "B/sweep"},
                                                          {"C/sweep"},
                                                          {"E/data"},
                                                          {"E/sweep"},
                                                          {"F/data"},
                                                          {"X/data"}}));
  const std::string Table = FormatAccuracyTable(Rows);
  EXPECT_NE(Table.find("\n                    B\n                    C\n"), std::string::npos) << Table;
  EXPECT_NE(Table.find("  phase "), std::string::npos) << "the worst input's field";
}

// A's sets give sqrt(3 × 1), C's sqrt(3 × 0.5) (0.5 being the least counted), E's as A's with
// smaller means.
TEST(AccuracyReportTest, EachPrecisionRanksByTheGeometricMeanOfTheSetsLargestErrorsThenTheLargestMean)
{
  std::vector<std::string> Places;
  for (const TAccuracyRank& Rank : RankAccuracy(Rows, D)) {
    std::string Place;
    for (const std::string& Name : Rank.Names) Place += (Place.empty() ? "" : ",") + Name;
    Places.push_back(Place + " " + (Rank.Measured ? std::to_string(Rank.Score) : "-") + " " +
                     std::to_string(Rank.Faults));
  }
  EXPECT_EQ(Places, (std::vector<std::string>{"C 1.224745 0", "E 1.732051 0", "A,B 1.732051 0", "F - 10"}));
  ASSERT_EQ(RankAccuracy(Rows, TPrecision::Extended).size(), 1u);
  EXPECT_TRUE(RankAccuracy(Rows, TPrecision::Single).empty());
  const std::string Table = FormatAccuracyTable(Rows);
  // A and B share place 3 and F follows as 4, so their tie uses up one place, not two.
  EXPECT_NE(Table.find("   3. 1.73         A, B\n"), std::string::npos) << Table;
  EXPECT_NE(Table.find("   4. -, 10 faults F\n"), std::string::npos) << Table;
  EXPECT_EQ(Table.find("Ranking in Single"), std::string::npos);
}

}  // namespace
