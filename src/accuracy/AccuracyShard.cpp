// Reading shard files back and merging them into the whole run.
#include <algorithm>
#include <cctype>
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
#include "platform/Files.h"

namespace {

[[noreturn]] void Refuse(const std::string& Message) { throw std::runtime_error(Message); }

const char* const NotAShard = "not a shard of vemrix-cli accuracy (written with --shard K/N)";

// A field of the row being read, by column name: empty for none.
using TFieldOf = std::function<std::string(const char* Column)>;

std::uint64_t CountField(const TFieldOf& Field, const char* Column)
{
  const std::string Text = Field(Column);
  std::uint64_t Value = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size())
    Refuse(std::string(Column) + " '" + Text + "' is not a count");
  return Value;
}

double FigureField(const TFieldOf& Field, const char* Column, bool Present)
{
  const std::string Text = Field(Column);
  if (Text.empty() && !Present) return 0;
  char* End = nullptr;
  const double Value = Text.empty() ? -1 : std::strtod(Text.c_str(), &End);
  if (Text.empty() || End != Text.c_str() + Text.size() || !(Value >= 0))
    Refuse(std::string(Column) + " '" + Text + "' is not an error in ULPs");
  return Value;
}

TExactSum SumField(const TFieldOf& Field, const char* Column)
{
  const std::string Text = Field(Column);
  const std::optional<TExactSum> Sum = TExactSum::Parse(Text);
  if (!Sum) Refuse(std::string(Column) + " '" + Text + "' is not an exact sum");
  return *Sum;
}

// The run and part a shard is, checked for sense.
TAccuracyResult ResultOf(const TFieldOf& Field)
{
  TAccuracyResult Result;
  Result.Seed = CountField(Field, "seed");
  Result.RunInputs = CountField(Field, "run_inputs");
  Result.Shard = CountField(Field, "shard");
  Result.Shards = CountField(Field, "shards");
  if (Result.Shards == 0 || Result.Shard == 0 || Result.Shard > Result.Shards)
    Refuse("shard " + std::to_string(Result.Shard) + "/" + std::to_string(Result.Shards) + " is no part of a run");
  // No run of vemrix-cli accuracy is larger, so the counts merged from such shards stay far
  // from overflowing and every input of a shard has an index.
  for (const auto& [Column, Count] : {std::pair{"run_inputs", Result.RunInputs}, std::pair{"shards", Result.Shards}})
    if (Count > MostAccuracyInputs)
      Refuse(std::string(Column) + " " + std::to_string(Count) + " is more than the " +
             std::to_string(MostAccuracyInputs) + " of the largest run");
  return Result;
}

// A number as DecimalText writes it, and nothing else.
bool IsDecimal(const std::string& Text)
{
  char* End = nullptr;
  std::strtold(Text.c_str(), &End);
  return !Text.empty() && !std::isspace(static_cast<unsigned char>(Text[0])) && End == Text.c_str() + Text.size();
}

// The figures of a measured row agree with each other as a run writes them: each mean is its
// exact sum's, no maximum is below its mean or beyond its sum (of non-negative errors), the
// worst input is one of the shard's and its field holds the larger maximum. An edited figure
// would otherwise pass into the merged result as if measured.
void CheckFiguresAgree(const TAccuracyRow& Row, const TAccuracyRange& Range)
{
  const std::string Of = " of " + Row.Name + " on " + InputSetName(Row.Set);
  auto Text = [](double Value) {
    char Printed[32];
    return std::string(Printed, std::to_chars(Printed, Printed + sizeof Printed, Value).ptr);
  };
  struct TField {
    const char* Max;
    const char* Mean;
    const char* Sum;
    double MaxValue, MeanValue;
    const TExactSum& SumValue;
  };
  const TField Fields[] = {
      {"amplitude_max_ulp", "amplitude_mean_ulp", "amplitude_sum_ulp", Row.AmplitudeMax, Row.AmplitudeMean,
       Row.AmplitudeSum},
      {"phase_max_ulp", "phase_mean_ulp", "phase_sum_ulp", Row.PhaseMax, Row.PhaseMean, Row.PhaseSum},
  };
  for (const TField& Field : Fields) {
    const double SumMean = Field.SumValue.Mean(Row.Measured);
    if (SumMean != Field.MeanValue)
      Refuse(std::string(Field.Sum) + Of + " gives the mean " + Text(SumMean) + ", " + Field.Mean + " says " +
             Text(Field.MeanValue));
    if (Field.MaxValue < Field.MeanValue)
      Refuse(std::string(Field.Max) + Of + " " + Text(Field.MaxValue) + " is below " + Field.Mean + " " +
             Text(Field.MeanValue));
    // The sum rounded to a double: never below the maximum that it holds.
    if (Field.MaxValue > Field.SumValue.Mean(1))
      Refuse(std::string(Field.Max) + Of + " " + Text(Field.MaxValue) + " is more than " + Field.Sum + ", " +
             Text(Field.SumValue.Mean(1)));
  }
  if (Row.WorstIndex < Range.First || Row.WorstIndex - Range.First >= Range.Count)
    Refuse("worst_index" + Of + " " + std::to_string(Row.WorstIndex) + " is no input of the shard (" +
           std::to_string(Range.First) + " to " + std::to_string(Range.First + Range.Count - 1) + ")");
  const bool PhaseWorst = Row.WorstField == "phase";
  if (PhaseWorst ? Row.PhaseMax < Row.AmplitudeMax : Row.AmplitudeMax < Row.PhaseMax)
    Refuse("worst_field" + Of + " '" + Row.WorstField + "' is the field of the smaller maximum");
}

TAccuracyRow RowOf(const TFieldOf& Field, const TAccuracyRange& Range)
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
    Refuse("a row names no precision, kind, routine and set");
  Row.Precision = *Precision;
  Row.Set = *Set;
  Row.Peer = Kind == "peer";
  Row.Inputs = CountField(Field, "inputs");
  Row.Measured = CountField(Field, "measured");
  Row.Cancellations = CountField(Field, "cancellations");
  Row.Faults = CountField(Field, "faults");
  if (Row.Inputs != Range.Count || Row.Measured > Row.Inputs || Row.Cancellations > Row.Inputs - Row.Measured ||
      Row.Faults != Row.Inputs - Row.Measured - Row.Cancellations)
    Refuse("the counts of " + Row.Name + " on " + InputSetName(Row.Set) + " do not add up to the shard's inputs");
  const bool Measured = Row.Measured > 0;
  Row.AmplitudeMax = FigureField(Field, "amplitude_max_ulp", Measured);
  Row.AmplitudeMean = FigureField(Field, "amplitude_mean_ulp", Measured);
  Row.PhaseMax = FigureField(Field, "phase_max_ulp", Measured);
  Row.PhaseMean = FigureField(Field, "phase_mean_ulp", Measured);
  Row.CancellationMax = FigureField(Field, "cancellation_max_ulp", Row.Cancellations > 0);
  for (const char* Column : {"worst_xa", "worst_xp", "worst_ya", "worst_yp"})
    if (Measured) Row.WorstInput.push_back(Field(Column));
  if (!std::ranges::all_of(Row.WorstInput, IsDecimal))
    Refuse("the worst input of " + Row.Name + " on " + InputSetName(Row.Set) + " is not four numbers");
  Row.WorstField = Field("worst_field");
  const bool FieldNamed = Row.WorstField == "amplitude" || Row.WorstField == "phase";
  if (FieldNamed != Measured)
    Refuse("the worst input of " + Row.Name + " on " + InputSetName(Row.Set) + " names no field of its error");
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

// The fields of one CSV line, quotes as FormatAccuracyCsv writes them.
std::vector<std::string> CsvFields(std::string_view Line)
{
  std::vector<std::string> Fields(1);
  bool Quoted = false;
  for (std::size_t I = 0; I < Line.size(); ++I) {
    const char C = Line[I];
    if (Quoted && C == '"' && I + 1 < Line.size() && Line[I + 1] == '"') {
      Fields.back() += '"';
      ++I;
    } else if (C == '"') {
      Quoted = !Quoted;
    } else if (C == ',' && !Quoted) {
      Fields.emplace_back();
    } else {
      Fields.back() += C;
    }
  }
  return Fields;
}

bool SameRun(const TAccuracyResult& A, const TAccuracyResult& B)
{
  return A.Seed == B.Seed && A.RunInputs == B.RunInputs && A.Shard == B.Shard && A.Shards == B.Shards;
}

// The rows of one shard, numbered First to Last as the Place (line or result) that holds each,
// whose fields FieldsOf gives: all of one run and part, no routine and set given twice. A
// refusal names the place.
TAccuracyResult ReadRows(const char* Place, std::size_t First, std::size_t Last,
                         const std::function<TFieldOf(std::size_t)>& FieldsOf)
{
  std::optional<TAccuracyResult> Result;
  std::set<std::tuple<TPrecision, bool, std::string, TInputSet>> Seen;
  for (std::size_t Number = First; Number <= Last; ++Number) {
    try {
      const TFieldOf Field = FieldsOf(Number);
      const TAccuracyResult Part = ResultOf(Field);
      if (!Result) Result = Part;
      if (!SameRun(*Result, Part)) Refuse("a row of another run or shard than the first");
      TAccuracyRow Row = RowOf(Field, ShardRange(Part.Seed, Part.RunInputs, Part.Shard, Part.Shards));
      if (!Seen.emplace(Row.Precision, Row.Peer, Row.Name, Row.Set).second)
        Refuse("gives the row of " + RowTitle(Row) + " a second time");
      Result->Rows.push_back(std::move(Row));
    } catch (const std::runtime_error& Error) {
      Refuse(std::string(Place) + " " + std::to_string(Number) + ": " + Error.what());
    }
  }
  if (!Result) Refuse("no rows");
  return *Result;
}

TAccuracyResult ParseCsvShard(std::string_view Text)
{
  // A shard carried through an editor or a Windows share; its last field would read as "3\r".
  if (Text.find("\r\n") != std::string_view::npos)
    Refuse("its lines end in CR LF; a shard's lines end in LF alone (as vemrix-cli wrote it)");
  std::vector<std::string_view> Lines;
  for (std::size_t Start = 0; Start < Text.size();) {
    const std::size_t End = std::min(Text.find('\n', Start), Text.size());
    Lines.push_back(Text.substr(Start, End - Start));
    Start = End + 1;
  }
  if (Lines.empty()) Refuse(NotAShard);
  const std::vector<std::string> Header = CsvFields(Lines[0]);
  std::map<std::string, std::size_t> ColumnIndex;
  for (std::size_t I = 0; I < Header.size(); ++I) ColumnIndex[Header[I]] = I;
  if (!ColumnIndex.contains("amplitude_sum_ulp") || !ColumnIndex.contains("shards")) Refuse(NotAShard);

  std::vector<std::string> Fields;
  return ReadRows("line", 2, Lines.size(), [&](std::size_t Line) -> TFieldOf {
    Fields = CsvFields(Lines[Line - 1]);
    if (Fields.size() != Header.size())
      Refuse("has " + std::to_string(Fields.size()) + " fields, not " + std::to_string(Header.size()));
    return [&](const char* Column) {
      const auto Found = ColumnIndex.find(Column);
      if (Found == ColumnIndex.end()) Refuse(std::string("no column ") + Column);
      return Fields[Found->second];
    };
  });
}

// A member as the CSV would have it: strings as they are, numbers exactly, null empty.
std::string FieldText(const nlohmann::json& Value)
{
  if (Value.is_null()) return "";
  if (Value.is_string()) return Value.get<std::string>();
  if (Value.is_number_unsigned()) return std::to_string(Value.get<std::uint64_t>());
  if (Value.is_number_integer()) return std::to_string(Value.get<std::int64_t>());
  if (Value.is_number_float()) {
    char Text[32];
    std::snprintf(Text, sizeof Text, ExactFigureFormat, Value.get<double>());
    return Text;
  }
  Refuse("a member is neither a string, a number nor null: " + Value.dump());
}

// The results of vemrix-cli's JSON document, each with its run and part as a CSV line has
// them; the document's other members say nothing a merge needs.
TAccuracyResult ParseJsonShard(std::string_view Text)
{
  const nlohmann::json Document = nlohmann::json::parse(Text, nullptr, false);
  if (Document.is_discarded() || !Document.is_object() || !Document.contains("results") ||
      !Document["results"].is_array())
    Refuse(NotAShard);
  const nlohmann::json& Results = Document["results"];
  return ReadRows("result", 1, Results.size(), [&](std::size_t Number) -> TFieldOf {
    const nlohmann::json& Row = Results[Number - 1];
    if (!Row.is_object()) Refuse("not an object");
    return [&Row](const char* Column) {
      if (!Row.contains(Column)) Refuse(std::string("no member ") + Column);
      return FieldText(Row[Column]);
    };
  });
}

std::string PartText(std::size_t Shard, std::size_t Shards)
{
  return std::to_string(Shard) + "/" + std::to_string(Shards);
}

}  // namespace

TAccuracyResult ParseAccuracyShard(std::string_view Text)
{
  const std::size_t First = Text.find_first_not_of(" \t\r\n");
  if (First != std::string_view::npos && Text[First] == '{') return ParseJsonShard(Text);
  return ParseCsvShard(Text);
}

TAccuracyResult MergeAccuracyShards(std::span<const TAccuracyResult> Shards, std::span<const std::string> Names)
{
  if (Shards.empty()) Refuse("no shards to merge");
  const TAccuracyResult& First = Shards[0];
  auto RefuseOtherRun = [&](std::size_t I, const std::string& Difference) {
    Refuse("'" + Names[I] + "' " + Difference + ": shards of different runs do not merge");
  };
  std::map<std::size_t, std::size_t> FileOfPart;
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
    for (std::size_t R = 0; R < Shard.Rows.size(); ++R) {
      const TAccuracyRow &Row = Shard.Rows[R], &FirstRow = First.Rows[R];
      if (Row.Name != FirstRow.Name || Row.Precision != FirstRow.Precision || Row.Set != FirstRow.Set ||
          Row.Peer != FirstRow.Peer)
        RefuseOtherRun(I, "has " + RowTitle(Row) + " where '" + Names[0] + "' has " + RowTitle(FirstRow));
    }
    const auto [Seen, New] = FileOfPart.emplace(Shard.Shard, I);
    if (!New)
      Refuse("'" + Names[Seen->second] + "' and '" + Names[I] + "' are both shard " +
             PartText(Shard.Shard, Shard.Shards));
  }
  // The parts seen, in order, are 1, 2, ... up to the first one missing.
  std::size_t Expected = 1;
  for (const auto& [Part, File] : FileOfPart) {
    if (Part != Expected) break;
    ++Expected;
  }
  if (Expected <= First.Shards) Refuse("shard " + PartText(Expected, First.Shards) + " is missing");

  TAccuracyResult Whole;
  Whole.Seed = First.Seed;
  Whole.RunInputs = First.RunInputs;
  for (const TAccuracyRow& Row : First.Rows)
    Whole.Rows.push_back(EmptyAccuracyRow(Row.Name, Row.Peer, Row.Precision, Row.Set));
  for (const TAccuracyResult& Shard : Shards)
    for (std::size_t R = 0; R < Whole.Rows.size(); ++R) MergeAccuracyRow(Whole.Rows[R], Shard.Rows[R]);
  return Whole;
}

TAccuracyResult MergeAccuracyShardFiles(std::span<const std::string> Paths)
{
  std::vector<TAccuracyResult> Shards;
  for (const std::string& Path : Paths) {
    std::optional<std::string> Text;
    try {
      Text = ReadWholeFile(Path, SystemFileCalls(), MaxShardFileBytes);
    } catch (const TFileError& Error) {
      Refuse(Error.what());
    }
    if (!Text) Refuse("cannot open '" + Path + "': no such file");
    try {
      Shards.push_back(ParseAccuracyShard(*Text));
    } catch (const std::runtime_error& Error) {
      Refuse("'" + Path + "': " + Error.what());
    }
  }
  return MergeAccuracyShards(Shards, Paths);
}
