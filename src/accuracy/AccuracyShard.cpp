// Reading shard files back and merging them into the whole run.
#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "accuracy/AccuracyColumns.h"
#include "accuracy/AccuracyReport.h"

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
  return Result;
}

// A number as DecimalText writes it, and nothing else.
bool IsDecimal(const std::string& Text)
{
  char* End = nullptr;
  std::strtold(Text.c_str(), &End);
  return !Text.empty() && !std::isspace(static_cast<unsigned char>(Text[0])) && End == Text.c_str() + Text.size();
}

TAccuracyRow RowOf(const TFieldOf& Field, std::size_t ShardInputs)
{
  TAccuracyRow Row;
  const std::optional<TPrecision> Precision = PrecisionOfWord(Field("precision"));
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
  if (Row.Inputs != ShardInputs || Row.Measured > Row.Inputs || Row.Cancellations > Row.Inputs - Row.Measured ||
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
  return Row;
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

TAccuracyResult ParseCsvShard(std::string_view Text)
{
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

  std::optional<TAccuracyResult> Result;
  for (std::size_t L = 1; L < Lines.size(); ++L) {
    const std::vector<std::string> Fields = CsvFields(Lines[L]);
    if (Fields.size() != Header.size())
      Refuse("line " + std::to_string(L + 1) + " has " + std::to_string(Fields.size()) + " fields, not " +
             std::to_string(Header.size()));
    const TFieldOf Field = [&](const char* Column) {
      const auto Found = ColumnIndex.find(Column);
      if (Found == ColumnIndex.end()) Refuse(std::string("no column ") + Column);
      return Fields[Found->second];
    };
    const TAccuracyResult Line = ResultOf(Field);
    if (!Result) Result = Line;
    if (!SameRun(*Result, Line)) Refuse("line " + std::to_string(L + 1) + " is of another run or shard");
    Result->Rows.push_back(RowOf(Field, ShardRange(Line.Seed, Line.RunInputs, Line.Shard, Line.Shards).Count));
  }
  if (!Result) Refuse("no rows");
  return *Result;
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
  std::optional<TAccuracyResult> Result;
  std::size_t Number = 0;
  for (const nlohmann::json& Row : Document["results"]) {
    ++Number;
    if (!Row.is_object()) Refuse("result " + std::to_string(Number) + " is not an object");
    const TFieldOf Field = [&Row](const char* Column) {
      if (!Row.contains(Column)) Refuse(std::string("no member ") + Column);
      return FieldText(Row[Column]);
    };
    const TAccuracyResult Part = ResultOf(Field);
    if (!Result) Result = Part;
    if (!SameRun(*Result, Part)) Refuse("result " + std::to_string(Number) + " is of another run or shard");
    Result->Rows.push_back(RowOf(Field, ShardRange(Part.Seed, Part.RunInputs, Part.Shard, Part.Shards).Count));
  }
  if (!Result) Refuse("no rows");
  return *Result;
}

std::string RowTitle(const TAccuracyRow& Row)
{
  return std::string(PrecisionWord(Row.Precision)) + " " + Row.Name + " on " + InputSetName(Row.Set);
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
      RefuseOtherRun(I, "is of seed " + std::to_string(Shard.Seed) + ", '" + Names[0] + "' of seed " + std::to_string(First.Seed));
    if (Shard.RunInputs != First.RunInputs)
      RefuseOtherRun(I, "is of a run of " + std::to_string(Shard.RunInputs) + " inputs per set, '" + Names[0] + "' of " +
                            std::to_string(First.RunInputs));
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
