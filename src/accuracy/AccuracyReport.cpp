#include "accuracy/AccuracyReport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "accuracy/AccuracyColumns.h"
#include "report/TextForms.h"

namespace {

std::string Printed(const char* Format, auto... Values)
{
  std::string Text(std::snprintf(nullptr, 0, Format, Values...), '\0');
  std::snprintf(Text.data(), Text.size() + 1, Format, Values...);
  return Text;
}

std::string UlpText(double Ulps, const char* Format) { return std::isinf(Ulps) ? "inf" : Printed(Format, Ulps); }

std::string Joined(const std::vector<std::string>& Texts, const char* Separator)
{
  std::string Line;
  for (const std::string& Text : Texts) Line += (Line.empty() ? "" : Separator) + Text;
  return Line;
}

template <std::size_t N>
void AppendNames(std::vector<std::string>& Names, const TColumn (&Columns)[N])
{
  for (const TColumn& Column : Columns) Names.push_back(Column.Name);
}

std::vector<std::string> RunFields(const TAccuracyResult& Result)
{
  return {std::to_string(Result.Seed), std::to_string(Result.RunInputs), std::to_string(Result.Shard),
          std::to_string(Result.Shards)};
}

std::string CsvOf(const TAccuracyResult& Result, std::span<const TAccuracyRow> Rows)
{
  const bool Shard = Result.Shards > 0;
  std::vector<std::string> Header;
  AppendNames(Header, RowColumns);
  if (Shard) {
    AppendNames(Header, ShardRowColumns);
    AppendNames(Header, RunColumns);
  }
  std::string Csv = CsvLine(Header);
  for (const TAccuracyRow& Row : Rows) {
    std::vector<std::string> Fields = RowFields(Row, Shard ? ExactFigureFormat : "%.6g", Shard);
    if (Shard)
      for (std::string& Field : RunFields(Result)) Fields.push_back(std::move(Field));
    Csv += CsvLine(Fields);
  }
  return Csv;
}

nlohmann::ordered_json JsonValue(const std::string& Field, TColumnKind Kind)
{
  if (Field.empty()) return nullptr;
  switch (Kind) {
    case TColumnKind::Text: return Field;
    case TColumnKind::Count: return std::stoull(Field);
    case TColumnKind::Figure:
      if (Field == "inf") return Field;
      return std::strtod(Field.c_str(), nullptr);
  }
  return nullptr;
}

template <std::size_t N>
void AddMembers(nlohmann::ordered_json& Object, const TColumn (&Columns)[N], const std::vector<std::string>& Fields,
                std::size_t& Next)
{
  for (const TColumn& Column : Columns) Object[Column.Name] = JsonValue(Fields[Next++], Column.Kind);
}

}  // namespace

std::vector<std::string> RowFields(const TAccuracyRow& Row, const char* FigureFormat, bool Shard)
{
  const bool Measured = Row.Measured > 0;
  auto Figure = [&](double Ulps) { return Measured ? UlpText(Ulps, FigureFormat) : std::string(); };
  std::vector<std::string> Fields = {PrecisionWord(Row.Precision),
                                     KindWord(Row),
                                     Row.Name,
                                     InputSetName(Row.Set),
                                     std::to_string(Row.Inputs),
                                     std::to_string(Row.Measured),
                                     Figure(Row.AmplitudeMax),
                                     Figure(Row.AmplitudeMean),
                                     Figure(Row.PhaseMax),
                                     Figure(Row.PhaseMean),
                                     std::to_string(Row.Cancellations),
                                     Row.Cancellations > 0 ? UlpText(Row.CancellationMax, FigureFormat) : std::string(),
                                     std::to_string(Row.Faults)};
  for (std::size_t I = 0; I < 4; ++I) Fields.push_back(Row.WorstInput.empty() ? "" : Row.WorstInput[I]);
  if (Shard) {
    Fields.push_back(Row.AmplitudeSum.Text());
    Fields.push_back(Row.PhaseSum.Text());
    Fields.push_back(std::to_string(Row.WorstIndex));
  }
  return Fields;
}

TAccuracyRange ShardRange(std::uint64_t Seed, std::size_t RunInputs, std::size_t Shard, std::size_t Shards)
{
  auto Boundary = [&](std::size_t Part) {
    return static_cast<std::size_t>(static_cast<unsigned __int128>(RunInputs) * Part / Shards);
  };
  return {Seed, Boundary(Shard - 1), Boundary(Shard) - Boundary(Shard - 1)};
}

std::string FormatAccuracyTable(std::span<const TAccuracyRow> Rows)
{
  const char* const LineFormat = "%-9s %-9s %-25s %-6s %7s %9s %9s %9s %9s %6s %10s %6s  %s\n";
  std::string Table = Printed(LineFormat, "Precision", "Kind", "Name", "Set", "Inputs", "AmpMax", "AmpMean", "PhaseMax",
                              "PhaseMean", "Cancel", "CancelMax", "Faults", "Worst input (XA XP YA YP)");
  for (const TAccuracyRow& Row : Rows) {
    const bool Measured = Row.Measured > 0;
    auto Figure = [&](double Ulps) { return Measured ? UlpText(Ulps, "%.3g") : std::string("-"); };
    Table +=
        Printed(LineFormat, PrecisionWord(Row.Precision), KindWord(Row), Row.Name.c_str(), InputSetName(Row.Set),
                std::to_string(Row.Inputs).c_str(), Figure(Row.AmplitudeMax).c_str(), Figure(Row.AmplitudeMean).c_str(),
                Figure(Row.PhaseMax).c_str(), Figure(Row.PhaseMean).c_str(), std::to_string(Row.Cancellations).c_str(),
                Row.Cancellations > 0 ? UlpText(Row.CancellationMax, "%.3g").c_str() : "-",
                std::to_string(Row.Faults).c_str(), Joined(Row.WorstInput, " ").c_str());
  }
  return Table;
}

std::string FormatAccuracyCsv(const TAccuracyResult& Result) { return CsvOf(Result, Result.Rows); }

std::string FormatAccuracyCsv(std::span<const TAccuracyRow> Rows) { return CsvOf({}, Rows); }

std::string FormatAccuracyJson(const TAccuracyResult& Result)
{
  const bool Shard = Result.Shards > 0;
  nlohmann::ordered_json Document;
  const std::vector<std::string> Run = RunFields(Result);
  std::size_t Next = 0;
  AddMembers(Document, RunColumns, Run, Next);
  if (!Shard) {
    Document.erase("shard");
    Document.erase("shards");
  }
  nlohmann::ordered_json& Rows = Document["rows"] = nlohmann::ordered_json::array();
  for (const TAccuracyRow& Row : Result.Rows) {
    const std::vector<std::string> Fields = RowFields(Row, ExactFigureFormat, Shard);
    nlohmann::ordered_json& Object = Rows.emplace_back(nlohmann::ordered_json::object());
    Next = 0;
    AddMembers(Object, RowColumns, Fields, Next);
    if (Shard) AddMembers(Object, ShardRowColumns, Fields, Next);
  }
  return Document.dump(2) + '\n';
}
