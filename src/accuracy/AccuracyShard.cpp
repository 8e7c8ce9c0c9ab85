// Reading shard files back and merging them into the whole run.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <tuple>

#include "accuracy/AccuracyColumns.h"
#include "accuracy/AccuracyReport.h"
#include "accuracy/ShardRecords.h"

namespace {

const char* const NotAShard = "not a shard of vemrix-cli accuracy (written with --shard K/N)";

// Reads an exact sum from its text form. The dereference at the end relies on RefuseShard not
// returning, as do the checks further down.
TExactSum SumField(const TShardField& Field, const char* Column)
{
  const std::string Text = Field(Column);
  const std::optional<TExactSum> Sum = TExactSum::Parse(Text);
  if (!Sum) RefuseShard(std::string(Column) + " '" + Text + "' is not an exact sum");
  return *Sum;
}

// The run and part a shard is, checked for sense.
TAccuracyResult ResultOf(const TShardField& Field)
{
  // Fills in the run's identity only. Rows stays empty here, and ParseAccuracyShard appends to the
  // result it keeps.
  TAccuracyResult Result;
  Result.Seed = CountField(Field, "seed");
  Result.RunInputs = CountField(Field, "run_inputs");
  Result.Shard = CountField(Field, "shard");
  Result.Shards = CountField(Field, "shards");
  // Parts are numbered from 1, so 3/3 is accepted while 0/3, 4/3 and anything of 0 shards are
  // refused.
  if (Result.Shards == 0 || Result.Shard == 0 || Result.Shard > Result.Shards)
    RefuseShard("shard " + std::to_string(Result.Shard) + "/" + std::to_string(Result.Shards) + " is no part of a run");
  // No run of vemrix-cli accuracy is larger, so the counts merged from such shards stay far
  // from overflowing and every input of a shard has an index.
  for (const auto& [Column, Count] : {std::pair{"run_inputs", Result.RunInputs}, std::pair{"shards", Result.Shards}})
    if (Count > MostAccuracyInputs)
      RefuseShard(std::string(Column) + " " + std::to_string(Count) + " is more than the " +
                  std::to_string(MostAccuracyInputs) + " of the largest run");
  return Result;
}

// A number as DecimalText writes it, and nothing else.
bool IsDecimal(const std::string& Text) { return ReadDecimal<long double>(Text).has_value(); }

// The figures of a measured row agree with each other as a run writes them: each mean is its
// exact sum's, no maximum is below its mean or beyond its sum (of non-negative errors), the
// worst input is one of the shard's and its field holds the larger maximum. An edited figure
// would otherwise pass into the merged result as if measured.
void CheckFiguresAgree(const TAccuracyRow& Row, const TAccuracyRange& Range)
{
  const std::string Of = " of " + Row.Name + " on " + InputSetName(Row.Set);
  // Without a precision argument, to_chars writes the shortest text that reads back to the same
  // double, so two figures that differ never print alike in a message. That text is at most 24
  // characters, so the buffer cannot run out.
  auto Text = [](double Value) {
    char Printed[32];
    return std::string(Printed, std::to_chars(Printed, Printed + sizeof Printed, Value).ptr);
  };
  struct TField {
    const char* Max;
    const char* Mean;
    const char* Sum;
    double MaxValue, MeanValue;
    // A reference into Row, not a copy of the sum, so a TField must not outlive the row it
    // describes.
    const TExactSum& SumValue;
  };
  const TField Fields[] = {
      {"amplitude_max_ulp", "amplitude_mean_ulp", "amplitude_sum_ulp", Row.AmplitudeMax, Row.AmplitudeMean,
       Row.AmplitudeSum},
      {"phase_max_ulp", "phase_mean_ulp", "phase_sum_ulp", Row.PhaseMax, Row.PhaseMean, Row.PhaseSum},
  };
  for (const TField& Field : Fields) {
    // TakeMeans gets a row's mean from this same call, so the comparison can be exact, with no
    // tolerance. Measured is above zero here because RowOf calls this function for measured rows
    // only.
    const double SumMean = Field.SumValue.Mean(Row.Measured);
    if (SumMean != Field.MeanValue)
      RefuseShard(std::string(Field.Sum) + Of + " gives the mean " + Text(SumMean) + ", " + Field.Mean + " says " +
                  Text(Field.MeanValue));
    if (Field.MaxValue < Field.MeanValue)
      RefuseShard(std::string(Field.Max) + Of + " " + Text(Field.MaxValue) + " is below " + Field.Mean + " " +
                  Text(Field.MeanValue));
    // The sum rounded to a double: never below the maximum that it holds.
    if (Field.MaxValue > Field.SumValue.Mean(1))
      RefuseShard(std::string(Field.Max) + Of + " " + Text(Field.MaxValue) + " is more than " + Field.Sum + ", " +
                  Text(Field.SumValue.Mean(1)));
  }
  // The lower bound is tested first because the subtraction is unsigned and would wrap for an
  // index below First. With First 100 and Count 50, index 149 gives 49 and passes, while 150 gives
  // 50 and is refused. Count is at least 1 here, since RowOf has matched it to the row's inputs,
  // so the last index in the message does not wrap.
  if (Row.WorstIndex < Range.First || Row.WorstIndex - Range.First >= Range.Count)
    RefuseShard("worst_index" + Of + " " + std::to_string(Row.WorstIndex) + " is no input of the shard (" +
                std::to_string(Range.First) + " to " + std::to_string(Range.First + Range.Count - 1) + ")");
  const bool PhaseWorst = Row.WorstField == "phase";
  // Equal maxima pass with either word, because they may come from different inputs. If input 0
  // has errors 1 and 2 (amplitude, phase) and input 1 has 2 and 1, both maxima are 2 and the lower
  // index keeps "phase".
  if (PhaseWorst ? Row.PhaseMax < Row.AmplitudeMax : Row.AmplitudeMax < Row.PhaseMax)
    RefuseShard("worst_field" + Of + " '" + Row.WorstField + "' is the field of the smaller maximum");
}

// Builds one row from a record. The order matters: name and set are checked before messages quote
// them, and the counts before Measured decides which figures are expected. The comparison of
// figures comes last, when everything it reads is filled in.
TAccuracyRow RowOf(const TShardField& Field, const TAccuracyRange& Range)
{
  TAccuracyRow Row;
  const std::optional<TPrecision> Precision = ParsePrecision(Field("precision"), TWordCase::Exact);
  const std::optional<TInputSet> Set = InputSetOfName(Field("set"));
  const std::string Kind = Field("kind");
  Row.Name = Field("name");
  // Routine names are printable ASCII; anything else would not survive the way back to
  // CSV or JSON.
  const bool PrintableName =
      !Row.Name.empty() && std::ranges::all_of(Row.Name, [](char C) { return C >= ' ' && C <= '~'; });
  if (!Precision || !Set || (Kind != "candidate" && Kind != "peer") || !PrintableName)
    RefuseShard("a row names no precision, kind, routine and set");
  Row.Precision = *Precision;
  Row.Set = *Set;
  Row.Peer = Kind == "peer";
  Row.Inputs = CountField(Field, "inputs");
  Row.Measured = CountField(Field, "measured");
  Row.Cancellations = CountField(Field, "cancellations");
  Row.Faults = CountField(Field, "faults");
  // Each test guards the unsigned subtraction after it: Measured is known not to exceed Inputs
  // before the difference is taken, and Cancellations not to exceed that difference. For 256
  // inputs, 250 measured and 4 cancelled leave exactly 2 faults.
  if (Row.Inputs != Range.Count || Row.Measured > Row.Inputs || Row.Cancellations > Row.Inputs - Row.Measured ||
      Row.Faults != Row.Inputs - Row.Measured - Row.Cancellations)
    RefuseShard("the counts of " + Row.Name + " on " + InputSetName(Row.Set) + " do not add up to the shard's inputs");
  const bool Measured = Row.Measured > 0;
  Row.AmplitudeMax = UlpField(Field, "amplitude_max_ulp", Measured);
  Row.AmplitudeMean = UlpField(Field, "amplitude_mean_ulp", Measured);
  Row.PhaseMax = UlpField(Field, "phase_max_ulp", Measured);
  Row.PhaseMean = UlpField(Field, "phase_mean_ulp", Measured);
  // Depends on its own count, not on Measured: a row whose inputs all cancelled has this maximum
  // and no headline figures.
  Row.CancellationMax = UlpField(Field, "cancellation_max_ulp", Row.Cancellations > 0);
  for (const char* Column : {"worst_xa", "worst_xp", "worst_ya", "worst_yp"})
    if (Measured) Row.WorstInput.push_back(Field(Column));
  // The four texts are checked but kept as strings, so merging passes their digits on unchanged.
  // An unmeasured row has an empty list, which passes.
  if (!std::ranges::all_of(Row.WorstInput, IsDecimal))
    RefuseShard("the worst input of " + Row.Name + " on " + InputSetName(Row.Set) + " is not four numbers");
  Row.WorstField = Field("worst_field");
  const bool FieldNamed = Row.WorstField == "amplitude" || Row.WorstField == "phase";
  // A measured row must name one of the two fields and an unmeasured row must name neither.
  if (FieldNamed != Measured)
    RefuseShard("the worst input of " + Row.Name + " on " + InputSetName(Row.Set) + " names no field of its error");
  Row.WorstIndex = CountField(Field, "worst_index");
  Row.AmplitudeSum = SumField(Field, "amplitude_sum_ulp");
  Row.PhaseSum = SumField(Field, "phase_sum_ulp");
  if (Measured) CheckFiguresAgree(Row, Range);
  return Row;
}

std::string RowTitle(const TAccuracyRow& Row)
{
  return std::string(PrecisionWord(Row.Precision)) + " " + Row.Name + " on " + InputSetName(Row.Set);
}

// Compares the four values ResultOf reads, and not the rows.
bool SameRun(const TAccuracyResult& A, const TAccuracyResult& B)
{
  return A.Seed == B.Seed && A.RunInputs == B.RunInputs && A.Shard == B.Shard && A.Shards == B.Shards;
}

}  // namespace

// Every record repeats the run and part it belongs to. The first record sets them for the result,
// and each later one must agree before its row is added.
TAccuracyResult ParseAccuracyShard(std::string_view Text)
{
  // All of one run and part, no routine and set given twice.
  std::optional<TAccuracyResult> Result;
  // The key includes Peer, so a candidate and a peer of the same name are separate rows.
  std::set<std::tuple<TPrecision, bool, std::string, TInputSet>> Seen;
  const char* const Marks[] = {"amplitude_sum_ulp", "shards"};
  ReadShardRecords(Text, Marks, NotAShard, [&](const TShardField& Field) {
    const TAccuracyResult Part = ResultOf(Field);
    if (!Result) Result = Part;
    if (!SameRun(*Result, Part)) RefuseShard("a row of another run or shard than the first");
    TAccuracyRow Row = RowOf(Field, ShardRange(Part.Seed, Part.RunInputs, Part.Shard, Part.Shards));
    // Row.Name is copied into the key, so the row is still whole when it is moved into the result
    // below.
    if (!Seen.emplace(Row.Precision, Row.Peer, Row.Name, Row.Set).second)
      RefuseShard("gives the row of " + RowTitle(Row) + " a second time");
    Result->Rows.push_back(std::move(Row));
  });
  // Holds a value only once the callback has run, so this relies on ReadShardRecords having
  // delivered at least one record.
  return *Result;
}

// Names[I] is what messages call Shards[I], so both spans must have the same order and length. All
// checks come before any merging, with the first shard as the standard for the rest.
TAccuracyResult MergeAccuracyShards(std::span<const TAccuracyResult> Shards, std::span<const std::string> Names)
{
  if (Shards.empty()) RefuseShard("no shards to merge");
  const TAccuracyResult& First = Shards[0];
  auto RefuseOtherRun = [&](std::size_t I, const std::string& Difference) {
    RefuseShard("'" + Names[I] + "' " + Difference + ": shards of different runs do not merge");
  };
  for (std::size_t I = 0; I < Shards.size(); ++I) {
    const TAccuracyResult& Shard = Shards[I];
    if (Shard.Seed != First.Seed)
      RefuseOtherRun(
          I, "is of seed " + std::to_string(Shard.Seed) + ", '" + Names[0] + "' of seed " + std::to_string(First.Seed));
    if (Shard.RunInputs != First.RunInputs)
      RefuseOtherRun(I, "is of a run of " + std::to_string(Shard.RunInputs) + " inputs per set, '" + Names[0] +
                            "' of " + std::to_string(First.RunInputs));
    if (Shard.Shards != First.Shards)
      RefuseOtherRun(I, "is one of " + std::to_string(Shard.Shards) + " shards, '" + Names[0] + "' one of " +
                            std::to_string(First.Shards));
    if (Shard.Rows.size() != First.Rows.size())
      RefuseOtherRun(I, "has " + std::to_string(Shard.Rows.size()) + " rows, '" + Names[0] + "' " +
                            std::to_string(First.Rows.size()));
    // Rows are compared by position because the merge below pairs them by position. The row counts
    // were found equal just above, so R is in range for both shards.
    for (std::size_t R = 0; R < Shard.Rows.size(); ++R) {
      const TAccuracyRow &Row = Shard.Rows[R], &FirstRow = First.Rows[R];
      if (Row.Name != FirstRow.Name || Row.Precision != FirstRow.Precision || Row.Set != FirstRow.Set ||
          Row.Peer != FirstRow.Peer)
        RefuseOtherRun(I, "has " + RowTitle(Row) + " where '" + Names[0] + "' has " + RowTitle(FirstRow));
    }
  }
  std::vector<std::size_t> Parts;
  for (const TAccuracyResult& Shard : Shards) Parts.push_back(Shard.Shard);
  // Runs after the loop above, since First.Shards speaks for every shard only once they all agree
  // on it.
  CheckEveryPartOnce(Parts, First.Shards, Names);

  TAccuracyResult Whole;
  Whole.Seed = First.Seed;
  Whole.RunInputs = First.RunInputs;
  // Starts from empty rows instead of a copy of the first shard's, so the loop below can add every
  // shard alike without counting the first twice.
  for (const TAccuracyRow& Row : First.Rows)
    Whole.Rows.push_back(EmptyAccuracyRow(Row.Name, Row.Peer, Row.Precision, Row.Set));
  // Means are taken again from the added sums, not averaged. A mean of 2 over 100 measured inputs
  // and one of 4 over 300 merge to 1400 / 400 = 3.5, not 3.
  for (const TAccuracyResult& Shard : Shards)
    for (std::size_t R = 0; R < Whole.Rows.size(); ++R) MergeAccuracyRow(Whole.Rows[R], Shard.Rows[R]);
  return Whole;
}

TAccuracyResult MergeAccuracyShardFiles(std::span<const std::string> Paths)
{
  std::vector<TAccuracyResult> Shards;
  // Shards must end up in the order of Paths, because the merge uses Paths[I] as the name of
  // Shards[I].
  ReadShardFiles(Paths, MaxShardFileBytes, [&](std::string_view Text) { Shards.push_back(ParseAccuracyShard(Text)); });
  return MergeAccuracyShards(Shards, Paths);
}
