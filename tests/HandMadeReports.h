// Report files made by hand for the readers' tests: sections as the runs write them, built with
// the writer's own header formats, from lines given as text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/ReportFileReader.h"
#include "report/ReportHeader.h"
#include "report/ReportLine.h"

struct THandMadeSection {
  std::string Job = "benchmark";
  std::string Cpu = "Intel(R) Pentium(R) M processor 1.73GHz (GenuineIntel, type 0, family 06, model 0D), 1729.0 MHz";
  std::vector<std::string> Lines;
  std::string Timestamp = "12/24/26 10:00:00";
};

// A section header of this program on a plain machine.
inline TReportSectionHeader HandMadeHeader(const std::string& Job,
                                           const std::string& Timestamp = THandMadeSection{}.Timestamp,
                                           const std::string& Cpu = THandMadeSection{}.Cpu)
{
  return {Timestamp,  "vemrix",
          Job,        "2.0.0",
          "R- Q- O+", "Debian GNU/Linux 12 (bookworm) (Linux.6.1.0) #1 SMP",
          Cpu,        "Intel MMX SSE SSE2"};
}

inline TReportSectionHeader HandMadeHeader(const THandMadeSection& Section)
{
  return HandMadeHeader(Section.Job, Section.Timestamp, Section.Cpu);
}

// Its two lines as the file holds them.
inline std::string HeaderText(const TReportSectionHeader& Header)
{
  return Header.Line1() + "\r\n" + Header.Line2() + "\r\n";
}

// Each section: its two header lines, its lines and an empty line, every line ended by LineEnd.
inline std::string HandMadeReport(const std::vector<THandMadeSection>& Sections, const std::string& LineEnd = "\r\n")
{
  std::string Text;
  for (const THandMadeSection& Section : Sections) {
    const TReportSectionHeader Header = HandMadeHeader(Section);
    Text += Header.Line1() + LineEnd + Header.Line2() + LineEnd;
    for (const std::string& Line : Section.Lines) Text += Line + LineEnd;
    Text += LineEnd;
  }
  return Text;
}

// The file of that one section, as the reader reads it.
inline TReportFile HandMadeFile(const std::string& Path, const THandMadeSection& Section)
{
  return ParseReportFile(Path, HandMadeReport({Section}));
}

// A result line whose two scores add up to Total.
inline std::string ResultLine(const std::string& Name, TPrecision Precision, int32_t Total)
{
  return TReportLine::Result(Name, Precision, "4", Total / 2, Total - Total / 2, Total).Format();
}

inline std::string FailureLine(const std::string& Name, TPrecision Precision)
{
  return TReportLine::Failure(Name, Precision, "8").Format();
}

inline std::string VerdictLine(const std::string& Name, TPrecision Precision, bool Passed)
{
  return TReportLine::Validation(Name, Precision, "C", Passed).Format();
}
