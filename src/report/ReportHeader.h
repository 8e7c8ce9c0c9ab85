// The two header lines of a report file section as one record: what identifies the run, the
// program and the machine. The runs format it into the section they write and ReportFileReader
// parses it back, so writer and reader share one form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct TReportSectionHeader {
  std::string Timestamp;  // date and time in the writer's regional settings
  std::string Executable;
  std::string Job;  // "benchmark" or "validation"
  std::string ProgramVersion;
  std::string CompilerSettings;
  // From the second header line; empty when a section read back lacks it.
  std::string OsDescription;
  std::string CpuDescription;
  std::string VendorFeatureText;

  // [<timestamp>] Running "<executable>" <job> version <version> with compiler settings: "<settings>".
  std::string Line1() const;
  // OS: "<os>". CPU :"<cpu> / <vendor and features>".
  std::string Line2() const;

  // Header line 1 read back into the first five fields, nothing when Line is none. Foreign
  // bytes before its "[" are allowed: a file may have been started by another program without
  // a line end of its own.
  static std::optional<TReportSectionHeader> ParseLine1(std::string_view Line);
  // Header line 2 read back into the last three fields; false, and the record unchanged, when
  // Line is none. The processor description may hold " / " itself; the vendor and features
  // text never does.
  bool ParseLine2(std::string_view Line);

  bool operator==(const TReportSectionHeader&) const = default;
};
