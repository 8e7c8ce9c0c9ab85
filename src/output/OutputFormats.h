// The renderers of an output document, one per format, and the formats' names.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/OutputDocument.h"

enum class TOutputFormat { Table, Markdown, Csv, Json, Html };

// "table", "markdown", "csv", "json", "html", in any case; nullopt for any other word.
std::optional<TOutputFormat> OutputFormatNamed(std::string_view Name);
// The formats' names, in the order above, for help texts and option checks.
const std::vector<std::string>& OutputFormatNames();
// The format a file's extension names (.md, .csv, .json, .html or .htm, in any case).
std::optional<TOutputFormat> OutputFormatOfPath(const std::filesystem::path& Path);
// Whether the format writes the program header, which may be costly to describe.
bool FormatShowsHeader(TOutputFormat Format);

// Aligned columns for a terminal: numbers on their last digit, texts on their first letter.
std::string RenderTable(const TOutputDocument& Document);
// GitHub-flavoured Markdown: headings, pipe tables with numbers right-aligned.
std::string RenderMarkdown(const TOutputDocument& Document);
// The first table for CSV as RFC 4180 CSV: a header row of the field keys, then one row per
// record.
std::string RenderCsv(const TOutputDocument& Document);
// One object: "program", "version", "machine", "context" (when there is one), "warnings",
// "results" (the first table's records), each further table under its key, then the members
// of the document's JsonOnly; tables for people alone are left out.
std::string RenderJson(const TOutputDocument& Document, const TProgramHeader& Header);
// One standalone page: inline style sheet (with a print form) and script, no network.
std::string RenderHtml(const TOutputDocument& Document, const TProgramHeader& Header);

std::string Render(TOutputFormat Format, const TOutputDocument& Document, const TProgramHeader& Header);

// One CSV record with its line end. A field is quoted, its quotes doubled, where it holds a
// comma, a quote or a line break, or begins or ends with a blank (which readers may trim).
std::string CsvLine(const std::vector<std::string>& Fields);
