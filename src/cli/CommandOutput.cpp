#include "cli/CommandOutput.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>

#include "cli/CliCommands.h"
#include "platform/Files.h"
#include "sysinfo/CpuDescription.h"
#include "sysinfo/ReportFileNames.h"
#include "sysinfo/SystemInfoUnit.h"

namespace {

constexpr const char* ProgramName = "vemrix-cli";

std::string JoinedElements(const TRecord& List, const char* Separator)
{
  std::string Text;
  for (const TRecord& Element : List)
    Text += (Text.empty() ? "" : Separator) + (Element.is_string() ? Element.get<std::string>() : Element.dump());
  return Text;
}

std::string TableText(const TRecord& Value, const TColumn& Column)
{
  if (Value.is_null()) return "-";
  if (Value.is_string()) return Value.get<std::string>();
  if (Value.is_number_float() && Column.Decimals >= 0) {
    char Text[64];
    std::snprintf(Text, sizeof Text, "%.*f", Column.Decimals, Value.get<double>());
    return Text;
  }
  if (Value.is_array()) return JoinedElements(Value, " ");
  if (Value.is_object()) {
    std::string Text;
    for (const std::string& Field : Column.Fields)
      if (Value.contains(Field)) Text += (Text.empty() ? "" : ": ") + TableText(Value[Field], {});
    return Text;
  }
  return Value.dump();
}

const TRecord& FieldOf(const TRecord& Record, const std::string& Key)
{
  static const TRecord Null;
  const auto Found = Record.find(Key);
  return Found == Record.end() ? Null : *Found;
}

std::string CsvField(const std::string& Text)
{
  const bool NeedsQuotes = Text.find_first_of(",\"\r\n") != std::string::npos ||
                           (!Text.empty() && (Text.front() == ' ' || Text.back() == ' '));
  if (!NeedsQuotes) return Text;
  std::string Quoted = "\"";
  for (char C : Text) Quoted += C == '"' ? std::string("\"\"") : std::string(1, C);
  return Quoted + "\"";
}

std::string CsvText(const TRecord& Value)
{
  if (Value.is_null()) return "";
  if (Value.is_string()) return Value.get<std::string>();
  if (Value.is_array()) return JoinedElements(Value, " ");
  return Value.dump();
}

std::string CsvRow(const std::vector<std::string>& Fields)
{
  std::string Row;
  for (const std::string& Field : Fields) Row += (Row.empty() ? "" : ",") + CsvField(Field);
  return Row + "\n";
}

}  // namespace

TMachineDescription DescribeThisMachine() { return {GetCpuFileTag(), GetCpuDescription(), GetOsDescription()}; }

std::string FormatTable(const TCommandResults& Results)
{
  std::string Text;
  for (const std::string& Line : Results.Preamble) Text += Line + "\n";
  std::vector<const TColumn*> Shown;
  for (const TColumn& Column : Results.Columns)
    if (!Column.Caption.empty()) Shown.push_back(&Column);

  std::vector<std::vector<std::string>> Rows;
  if (Results.Layout == TTableLayout::Columns) {
    Rows.emplace_back();
    for (const TColumn* Column : Shown) Rows.back().push_back(Column->Caption);
  }
  std::vector<bool> Numeric(Shown.size(), false);
  for (const TRecord& Record : Results.Records) {
    Rows.emplace_back();
    for (size_t I = 0; I < Shown.size(); ++I) {
      const TRecord& Value = FieldOf(Record, Shown[I]->Key);
      if (Value.is_number()) Numeric[I] = true;
      Rows.back().push_back(Shown[I]->TableText ? Shown[I]->TableText(Record) : TableText(Value, *Shown[I]));
    }
  }

  if (Results.Layout == TTableLayout::Labelled) {
    for (const auto& Row : Rows) Text += Row.at(0) + ": " + Row.at(1) + "\n";
  } else {
    std::vector<size_t> Widths(Shown.size(), 0);
    for (const auto& Row : Rows)
      for (size_t I = 0; I < Row.size(); ++I) Widths[I] = std::max(Widths[I], Row[I].size());
    for (const auto& Row : Rows) {
      std::string Line;
      for (size_t I = 0; I < Row.size(); ++I) {
        const std::string Padding(Widths[I] - Row[I].size(), ' ');
        if (I > 0) Line += "  ";
        // Numbers line up on their last digit, names on their first letter.
        Line += Numeric[I] ? Padding + Row[I] : Row[I] + Padding;
      }
      Line.erase(Line.find_last_not_of(' ') + 1);
      Text += Line + "\n";
    }
  }
  if (!Results.Summary.empty()) Text += "\n";
  for (const std::string& Line : Results.Summary) Text += Line + "\n";
  return Text;
}

std::string FormatCsv(const TCommandResults& Results)
{
  std::vector<std::string> Header;
  for (const TColumn& Column : Results.Columns) {
    if (Column.Fields.empty()) Header.push_back(Column.Key);
    for (const std::string& Field : Column.Fields) Header.push_back(Column.Key + "." + Field);
  }
  std::string Text = CsvRow(Header);
  for (const TRecord& Record : Results.Records) {
    std::vector<std::string> Row;
    for (const TColumn& Column : Results.Columns) {
      const TRecord& Value = FieldOf(Record, Column.Key);
      if (Column.Fields.empty()) Row.push_back(CsvText(Value));
      for (const std::string& Field : Column.Fields)
        Row.push_back(Value.is_object() ? CsvText(FieldOf(Value, Field)) : "");
    }
    Text += CsvRow(Row);
  }
  return Text;
}

std::string FormatJson(const TCommandResults& Results, const TMachineDescription& Machine)
{
  TRecord Document = {
      {"program", ProgramName},
      {"version", GetProgramVersion()},
      {"machine", {{"file_tag", Machine.FileTag}, {"processor", Machine.Processor}, {"os", Machine.OperatingSystem}}},
      {"warnings", Results.Warnings},
      {"results", Results.Records},
  };
  for (const auto& [Key, Value] : Results.TopLevel.items()) Document[Key] = Value;
  // Names and texts from the machine are not ours to trust as UTF-8.
  return Document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

void TOutputOptions::Define(CLI::App& Command)
{
  const std::map<std::string, TOutputFormat> Formats = {
      {"table", TOutputFormat::Table}, {"csv", TOutputFormat::Csv}, {"json", TOutputFormat::Json}};
  // Options live as long as their command; the word has been checked when this runs.
  Command
      .add_option_function<std::string>(
          "--format", [this, Formats](const std::string& Word) { Format = Formats.at(Word); },
          "table (to read; the default), csv or json")
      ->transform(CLI::IsMember({"table", "csv", "json"}, CLI::ignore_case).description(""))
      ->option_text("FORMAT");
  Command.add_option("--out", OutFile, "Write the output to FILE (replaced whole) instead of standard output")
      ->option_text("FILE");
}

void PrintWarnings(const TCliCommand& Command, const std::vector<std::string>& Warnings)
{
  for (const std::string& Warning : Warnings)
    std::fprintf(stderr, "%s %s: warning: %s\n", ProgramName, Command.Name, Warning.c_str());
}

bool WriteResults(const TCliCommand& Command, const TOutputOptions& Options, const TCommandResults& Results,
                  const std::function<TMachineDescription()>& Machine)
{
  std::string Text;
  switch (Options.Format) {
    case TOutputFormat::Table: Text = FormatTable(Results); break;
    case TOutputFormat::Csv: Text = FormatCsv(Results); break;
    case TOutputFormat::Json: Text = FormatJson(Results, Machine()); break;
  }
  return WriteOutput(Command, Options, Text);
}

bool WriteOutput(const TCliCommand& Command, const TOutputOptions& Options, const std::string& Text)
{
  if (Options.OutFile.empty()) {
    std::fputs(Text.c_str(), stdout);
    return true;
  }
  try {
    // A run that breaks off leaves the file that was there, never half of a new one.
    ReplaceFile(Options.OutFile, Text);
    return true;
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "%s %s: %s\n", ProgramName, Command.Name, Error.what());
    return false;
  }
}
