/*
 * Small accuracy runs are measured, written to a temporary folder as CSV and JSON, and read back
 * as recorded worst inputs, which are then turned into values for each routine. The fixture
 * prepares the runs and files that both tests share. One test follows good files through reading,
 * merging, ordering and filtering; the other alters one piece of a good CSV at a time and expects
 * a refusal that names the file and the fault.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TemporaryDirectory.h"
#include "accuracy/AccuracyReport.h"
#include "accuracy/AccuracySubjects.h"
#include "accuracy/SearchReport.h"
#include "accuracy/SearchStarts.h"
#include "output/OutputFormats.h"

namespace {

// The first two routines of P measured on the circle and hard sets, whose worst inputs differ.
template <class P>
TAccuracyResult MeasuredRun(std::size_t Shards)
{
  std::vector<TAccuracySubject<P>> Subjects = AccuracySubjects<P>();
  Subjects.resize(2);
  const TInputSet Sets[] = {TInputSet::Circle, TInputSet::Hard};
  TAccuracyResult Result;
  Result.RunInputs = 300;
  // Both fields take the same number, 0 or 1. The range measured below does not depend on it, so
  // the two Double runs cover the same inputs.
  Result.Shard = Result.Shards = Shards;
  Result.Rows = RunAccuracy<P>(Subjects, Sets, TAccuracyRange{1, 0, 300}, 2);
  return Result;
}

// Members are initialised in the order declared: the folder must exist before Write uses it, and
// the runs before they are formatted.
class SearchStartsTest : public testing::Test {
 protected:
  std::string Write(const std::string& Name, const std::string& Text) const
  {
    const std::string Path = (Folder / Name).string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(Path) << Text;
    return Path;
  }

  const TTemporaryDirectory Folder{"starts"};
  const TAccuracyResult Double = MeasuredRun<double>(0), DoubleShard = MeasuredRun<double>(1);
  const std::string DoubleCsv = Write("double.csv", FormatAccuracyCsv(Double));
  const std::string DoubleJson = Write("double.json", FormatAccuracyJson(DoubleShard));
  const std::string ExtendedCsv = Write("extended.csv", FormatAccuracyCsv(MeasuredRun<long double>(0)));
};

TEST_F(SearchStartsTest, EachRoutineHasItsWorstInputsOnceTheLargestErrorFirstInAnyOrderOfTheFiles)
{
  const std::vector<std::string> Files = {DoubleCsv, DoubleJson, ExtendedCsv},
                                 Reversed = {ExtendedCsv, DoubleJson, DoubleCsv};
  const std::vector<TRecordedInputs> Recorded = ReadRecordedInputs(Files, std::nullopt, "");
  // Two routines in each of two precisions make four entries; the second Double file repeats the
  // first one's routines and adds none.
  ASSERT_EQ(Recorded.size(), 4u);
  const std::vector<TRecordedInputs> Again = ReadRecordedInputs(Reversed, std::nullopt, "");
  for (std::size_t R = 0; R < Recorded.size(); ++R) {
    EXPECT_EQ(Recorded[R].Name, Again[R].Name);
    EXPECT_EQ(Recorded[R].Inputs, Again[R].Inputs);
  }
  // A Double routine's rows, circle then hard: the worst inputs ordered by their rows' errors.
  const auto Subjects = AccuracySubjects<double>();
  const auto Of = std::ranges::find_if(
      Recorded, [&](const auto& R) { return R.Precision == TPrecision::Double && R.Name == Subjects[0].Name; });
  ASSERT_NE(Of, Recorded.end());
  const TAccuracyRow &Circle = Double.Rows[0], &Hard = Double.Rows[1];
  // The error that ranks a row is the maximum of the field its worst input was recorded for, not
  // the larger of the two maxima.
  auto WorstError = [](const TAccuracyRow& Row) { return Row.WorstField == "phase" ? Row.PhaseMax : Row.AmplitudeMax; };
  // Equal inputs would be merged into one, and the count of two expected below would not hold.
  ASSERT_NE(Circle.WorstInput, Hard.WorstInput);
  const bool HardFirst = WorstError(Hard) > WorstError(Circle);
  const std::vector<std::string> First = (HardFirst ? Hard : Circle).WorstInput;
  // The CSV and the JSON each give a circle and a hard row for this routine, four in all, and the
  // repeats collapse to two inputs.
  ASSERT_EQ(Of->Inputs.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(Of->Inputs[0].begin(), Of->Inputs[0].end()), First);

  // One precision and routine: only its inputs, read back to the very values measured.
  const std::vector<std::string> DoubleFiles = {DoubleCsv, DoubleJson};
  // The extended file is left out, because a file with nothing for the precision asked is refused,
  // as the next test checks.
  const std::vector<TRecordedInputs> One = ReadRecordedInputs(DoubleFiles, TPrecision::Double, Subjects[0].Name);
  ASSERT_EQ(One.size(), 1u);
  EXPECT_EQ(One[0].Inputs, Of->Inputs);
  const auto Inputs = RecordedInputsOf<double>(Subjects, One);
  // The result has one list per subject, in the order of Subjects, and the list stays empty for a
  // routine without recorded inputs.
  ASSERT_EQ(Inputs.size(), Subjects.size());
  ASSERT_EQ(Inputs[0].size(), 2u);
  // Going from text to value and back to the same text shows that the decimals lose nothing.
  EXPECT_EQ(InputText(Inputs[0][0]), Of->Inputs[0]);
  for (std::size_t S = 1; S < Subjects.size(); ++S) EXPECT_TRUE(Inputs[S].empty()) << Subjects[S].Name;
}

TEST_F(SearchStartsTest, WhatIsNoWorstInputOfARoutineSearchedIsRefused)
{
  const std::string Csv = FormatAccuracyCsv(Double);
  const TAccuracyRow& Row = Double.Rows[0];
  auto Replaced = [](std::string Text, const std::string& From, const std::string& To) {
    const std::size_t At = Text.find(From);
    EXPECT_NE(At, std::string::npos) << From;
    return At == std::string::npos ? Text : Text.replace(At, From.size(), To);
  };
  // Field, amplitude and phase stand side by side in a row, so matching them together alters these
  // columns and not an equal number elsewhere.
  const std::string Worst = Row.WorstField + "," + Row.WorstInput[0] + "," + Row.WorstInput[1];
  const std::string Name = "," + Row.Name + ",";
  // A search result with the least filled in: its CSV is well formed but comes from another kind
  // of report, and must be refused as such.
  TSearchResult Search;
  Search.Climbs = Search.Steps = 1;
  Search.Sets = {TInputSet::Data};
  const struct {
    std::string Text;
    std::optional<TPrecision> Precision;
    std::string Message;
  } Cases[] = {
      {Replaced(Csv, Name, ",Vemrix_Nowhere,"), {}, "line 2: no candidate or peer 'Vemrix_Nowhere' in Double"},
      {Replaced(Csv, Name, ",std::complex<float>,"),
       {},
       "line 2: no candidate or peer 'std::complex<float>' in Double"},
      {Replaced(Csv, Name, ",std::complex<double>,"), {}, "line 2: 'std::complex<double>' is a peer of Double, not a"},
      {Replaced(Csv, "Double,", "double,"), {}, "line 2: a row names no precision and kind of routine"},
      {Replaced(Csv, Worst, Row.WorstField + ",1.5x," + Row.WorstInput[1]), {}, "line 2: worst_xa '1.5x' is no finite"},
      {Replaced(Csv, Worst, Row.WorstField + ",1e999," + Row.WorstInput[1]), {}, "line 2: worst_xa '1e999' is no"},
      {Replaced(Csv, Worst, Row.WorstField + "," + Row.WorstInput[0] + ",nan"), {}, "line 2: worst_xp 'nan' is no"},
      {Replaced(Csv, Worst, Row.WorstField + ",-" + Row.WorstInput[0] + "," + Row.WorstInput[1]),
       {},
       "line 2: worst_xa '-" + Row.WorstInput[0] + "' is no amplitude"},
      {Replaced(Csv, Worst, "sideways," + Row.WorstInput[0] + "," + Row.WorstInput[1]),
       {},
       "line 2: worst_field 'sideways' of " + Row.Name + " is no field"},
      {Csv, TPrecision::Single, "records no worst input of the routines searched (Single)"},
      {RenderCsv(SearchDocument(Search)), {}, "not the CSV or JSON output of vemrix-cli accuracy"},
      {"{\"results\": [{\"precision\": \"Double\"}]}", {}, "result 1: no member kind"},
  };
  for (const auto& Case : Cases) {
    // The second file is good, so the refusal has to come from the first and name it. The last
    // case is JSON under a .csv name, and its message counts results, not lines: the content
    // decides the format.
    const std::vector<std::string> Files = {Write("case.csv", Case.Text), DoubleJson};
    try {
      ReadRecordedInputs(Files, Case.Precision, "");
      // Reached only when nothing was thrown, so accepting a bad file counts as a failure.
      ADD_FAILURE() << "read: " << Case.Message;
    } catch (const std::runtime_error& Refusal) {
      EXPECT_NE(std::string(Refusal.what()).find(Case.Message), std::string::npos) << Refusal.what();
      EXPECT_NE(std::string(Refusal.what()).find("case.csv': "), std::string::npos) << Refusal.what();
    }
  }
  // A file of a precision that is not searched gives no start: a mistake, not an empty search.
  const std::vector<std::string> Extended = {DoubleCsv, ExtendedCsv};
  EXPECT_THROW(ReadRecordedInputs(Extended, TPrecision::Double, ""), std::runtime_error);
  const std::vector<std::string> Missing = {(Folder / "missing.csv").string()};
  // This path is never written: a file that cannot be read raises an error and is not skipped.
  EXPECT_THROW(ReadRecordedInputs(Missing, std::nullopt, ""), std::runtime_error);
}

}  // namespace
