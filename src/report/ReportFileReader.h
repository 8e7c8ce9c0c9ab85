// Reads back the report files that "Benchmark All" and "Validate All" extend, from this machine
// or any other: every section with its header fields and its typed lines. The files come from
// elsewhere and may have been edited, cut short or mixed with other text, so nothing in them
// is trusted: a line that is no report line is named with its place and skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "report/ReportHeader.h"
#include "report/ReportLine.h"

// Thousands of sections, far more than years of runs write: a larger file is not a report
// file, and its lines would take several times its size in memory.
inline constexpr size_t MaxReportFileBytes = size_t{16} << 20;

// Problems listed per file; the rest are counted in one last entry, so that a file of junk
// cannot flood the output.
inline constexpr size_t MaxProblemsPerFile = 50;

struct TReportSection {
  size_t FirstLine = 0;  // of header line 1, counted from 1
  TReportSectionHeader Header;
  std::vector<TReportLine> Lines;
  // When the section holds repeated runs of each candidate (the results of a bench run with
  // repetitions), one entry per line: the total of each repetition, in the order run. Empty
  // for the sections of report files, which hold one run per line.
  std::vector<std::vector<int32_t>> RepeatedTotals;
};

// A line that could not be read, as "file:line: reason".
struct TReportProblem {
  std::string File;
  size_t Line = 0;  // 0 when the problem concerns the whole file
  std::string Reason;
  std::string Text() const;
};

struct TReportFile {
  std::string Path;  // as given
  // From a name of the form Vemrix_<version>_Benchmark_<tag>.txt (or _Validation_, _Results_);
  // empty when the file was renamed.
  std::string Tag;
  std::vector<TReportSection> Sections;  // oldest first
  std::vector<TReportProblem> Problems;
};

// A file that is not a report file at all, or cannot be read; the message names the file.
class TReportFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The machine tag in a report file's name (the directory is ignored), or nothing.
std::optional<std::string> ReportFileTag(const std::string& Path);

// Reads the content of a report file named Path. Lines before the first section are
// tolerated (a file may start with old or foreign bytes); lines end in CR LF or LF. A text
// without a single section header, or whose lines end in CR alone, raises TReportFileError.
TReportFile ParseReportFile(const std::string& Path, std::string_view Content);

// The content of a file given as a report file, read with a bound of MaxReportFileBytes; a
// missing, unreadable or oversized file raises TReportFileError.
std::string ReadReportFileContent(const std::string& Path);

// ParseReportFile of ReadReportFileContent(Path).
TReportFile ReadReportFile(const std::string& Path);
