// How the commands' results reach the user: a table to read, or CSV or JSON for a program.
// Every command describes its results once, as records with named fields and the columns a
// table shows of them; the three forms are made here and nowhere else.
#pragma once

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

struct TCliCommand;

enum class TOutputFormat { Table, Csv, Json };

using TRecord = nlohmann::ordered_json;

// One field of the records: its key (the JSON key and the CSV header) and how a table shows it.
struct TColumn {
  std::string Key;
  std::string Caption;  // the table's header; empty: the field is not in the table
  int Decimals = -1;    // a number with a fraction, in the table: this many decimals
  // A field whose value is an object (or null): its keys, each its own CSV column Key.Field.
  std::vector<std::string> Fields = {};
  // The table's text of the field, when it is more than the value: read from the whole record.
  std::function<std::string(const TRecord& Record)> TableText = {};
};

// What a table shows around its rows.
enum class TTableLayout {
  Columns,   // a header row, then one aligned row per record
  Labelled,  // "first field: second field", one line per record, no header
};

struct TCommandResults {
  std::vector<TColumn> Columns;
  std::vector<TRecord> Records;
  std::vector<std::string> Warnings;
  TTableLayout Layout = TTableLayout::Columns;
  std::vector<std::string> Preamble;     // table only: lines before the rows, what they mean
  std::vector<std::string> Summary;      // table only: lines after the rows
  TRecord TopLevel = TRecord::object();  // JSON only: keys after "results"
};

// The machine as the report headers describe it.
struct TMachineDescription {
  std::string FileTag;
  std::string Processor;
  std::string OperatingSystem;
};
// This machine; the processor description measures the clock on its first call.
TMachineDescription DescribeThisMachine();

std::string FormatTable(const TCommandResults& Results);
// A header row of the column keys, then one row per record; fields quoted where they hold a
// comma, a quote, a line break or blanks at either end; numbers as JSON writes them, null
// empty, a list as its elements separated by blanks.
std::string FormatCsv(const TCommandResults& Results);
// One object: "program", "version", "machine" ("file_tag", "processor", "os"), "warnings"
// and "results", the records, then the results' own top-level keys.
std::string FormatJson(const TCommandResults& Results, const TMachineDescription& Machine);

// The --format and --out options every command that reports results takes.
struct TOutputOptions {
  TOutputFormat Format = TOutputFormat::Table;
  std::string OutFile;  // empty: standard output

  void Define(CLI::App& Command);
};

// Each warning on standard error at once, so that a user sees it before a long run.
void PrintWarnings(const TCliCommand& Command, const std::vector<std::string>& Warnings);

// Text already in the chosen form to the chosen place. False, after saying why on standard
// error, when the file could not be written.
bool WriteOutput(const TCliCommand& Command, const TOutputOptions& Options, const std::string& Text);

// The results in the chosen form to the chosen place; JSON describes Machine, which is only
// read for it. False, after saying why on standard error, when the file could not be written.
bool WriteResults(const TCliCommand& Command, const TOutputOptions& Options, const TCommandResults& Results,
                  const std::function<TMachineDescription()>& Machine = DescribeThisMachine);
