// What a command reports, described once: fields, tables of records, notes, warnings and a
// summary. Each output format is one renderer over this model (OutputFormats.h), so that a new
// format or a new command touches one place.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

// One result, keyed by field; its values are what the JSON form writes.
using TRecord = nlohmann::ordered_json;

// How the forms for people align a column: numbers on their last digit, texts on their first.
enum class TAlignment {
  ByValue,  // right when the column holds a number (or a list of them)
  Left,
  Right,
};

// One field of the records: its key (the JSON key and the CSV header), and how the forms meant
// for people show it.
struct TField {
  std::string Key;
  std::string Caption;    // the header in the forms for people; empty: only CSV and JSON hold it
  int Decimals = -1;      // the number form: a fraction with this many decimals; -1: as JSON has it
  std::string Unit = {};  // beside the caption, e.g. "ns"; empty: a plain count or a text
  // A field whose value is an object (or null): its keys, each its own CSV column Key.Field.
  std::vector<std::string> Parts = {};
  // The forms for people show this text of the record instead of the value, when given: for a
  // cell that says more than the number, such as an interval or "~" for no difference.
  std::function<std::string(const TRecord& Record)> Shown = {};
  int SignificantDigits = -1;  // the number form: a number with this many significant digits
  TAlignment Alignment = TAlignment::ByValue;
};

// How the forms for people lay out a table's rows.
enum class TTableLayout {
  Columns,   // a header row, then one aligned row per record
  Labelled,  // "first field: second field", one line per record, no header
};

// The forms a table is part of: a table of texts made for reading need not be a program's, and
// a program's records need not be shown.
enum class TAudience {
  All,       // every form
  People,    // the table, Markdown and HTML
  Page,      // HTML alone: what a page shows beside the forms for a terminal or a document
  Json,      // JSON alone
  Csv,       // CSV alone
  Programs,  // JSON and CSV
};

struct TTable {
  std::string Key = {};    // the JSON key of a table after the first; the first is "results"
  std::string Title = {};  // a heading above the table in the forms for people; may be empty
  std::vector<TField> Fields = {};
  std::vector<TRecord> Records = {};
  TTableLayout Layout = TTableLayout::Columns;
  std::string Note = {};  // for people: a line after the rows
  TAudience Audience = TAudience::All;
  std::string Figure = {};  // HTML only: an SVG picture of the rows, shown inline under the title
};

struct TOutputDocument {
  std::string Title = {};               // the page's title in HTML
  std::vector<std::string> Notes = {};  // for people: lines before the tables, what they mean
  std::vector<TTable> Tables = {};      // the first is the main one, and the only one in CSV
  std::vector<std::string> Warnings = {};
  std::vector<std::string> Summary = {};  // for people: lines after the tables
  // JSON only: further top-level keys after the tables, for what no table holds (an object).
  TRecord JsonOnly = TRecord::object();
  // The results are those of files from other machines, not of the one the document is made on:
  // the HTML header then says where the page was made, not what was measured.
  bool ResultsFromFiles = false;
};

// The machine a document's results come from.
struct TMachineDescription {
  std::string FileTag;
  std::string Processor;
  std::string OperatingSystem;
};

// Who wrote a document and where: the wrapper of the JSON form and the header of the HTML form.
struct TProgramHeader {
  std::string Program;
  std::string Version;
  TMachineDescription Machine = {};
  TRecord Context = nullptr;  // the run's surroundings (date, host, command line...); null: none
};
