/*
 * Formats and parses the two header lines of a section from one set of literal pieces, so a
 * changed piece reaches both directions. The parsers strip the closing piece, then cut out fields
 * with TakeUntil, while Position carries the place reached from one call to the next. Fields are
 * written without escaping, so one that contains the separator expected after it is cut short
 * there on reading.
 */
#include "report/ReportHeader.h"

namespace {

// Files already written hold these exact bytes, uneven spacing included; changing a piece makes
// their headers unreadable.
constexpr std::string_view Line1Start = "[";
constexpr std::string_view Line1Running = "] Running \"";
constexpr std::string_view Line1Job = "\" ";
constexpr std::string_view Line1Version = " version ";
constexpr std::string_view Line1Settings = " with compiler settings: \"";
constexpr std::string_view Line2Start = "OS: \"";
constexpr std::string_view Line2Cpu = "\". CPU :\"";
constexpr std::string_view Line2Features = " / ";
constexpr std::string_view LineEnd = "\".";

// The text from Position to the first Stop after it, with Position moved past Stop.
std::optional<std::string> TakeUntil(std::string_view Line, size_t& Position, std::string_view Stop)
{
  // When Stop is not found, Position stays where it was.
  const size_t End = Line.find(Stop, Position);
  if (End == std::string_view::npos) return std::nullopt;
  std::string Taken(Line.substr(Position, End - Position));
  Position = End + Stop.size();
  return Taken;
}

}  // namespace

std::string TReportSectionHeader::Line1() const
{
  std::string Line(Line1Start);
  for (const std::string_view Part :
       {std::string_view(Timestamp), Line1Running, std::string_view(Executable), Line1Job, std::string_view(Job),
        Line1Version, std::string_view(ProgramVersion), Line1Settings, std::string_view(CompilerSettings), LineEnd})
    Line += Part;
  return Line;
}

std::string TReportSectionHeader::Line2() const
{
  std::string Line(Line2Start);
  for (const std::string_view Part : {std::string_view(OsDescription), Line2Cpu, std::string_view(CpuDescription),
                                      Line2Features, std::string_view(VendorFeatureText), LineEnd})
    Line += Part;
  return Line;
}

std::optional<TReportSectionHeader> TReportSectionHeader::ParseLine1(std::string_view Line)
{
  const size_t Running = Line.find(Line1Running);
  if (Running == std::string_view::npos || !Line.ends_with(LineEnd)) return std::nullopt;
  // Searched backwards from the marker, so a "[" among foreign bytes does no harm: in a[b[1 2]
  // Running " the marker is at 7, Open is 3 and the timestamp is "1 2".
  const size_t Open = Line.rfind(Line1Start, Running);
  if (Open == std::string_view::npos) return std::nullopt;
  const std::string_view Body = Line.substr(0, Line.size() - LineEnd.size());

  TReportSectionHeader Header;
  Header.Timestamp = std::string(Body.substr(Open + 1, Running - Open - 1));
  size_t Position = Running + Line1Running.size();
  // The calls need this order, as each starts where the previous one stopped. A failed one is
  // caught by the joint test below.
  const auto Executable = TakeUntil(Body, Position, Line1Job);
  const auto Job = TakeUntil(Body, Position, Line1Version);
  const auto Version = TakeUntil(Body, Position, Line1Settings);
  if (!Executable || !Job || !Version || (*Job != "benchmark" && *Job != "validation")) return std::nullopt;
  Header.Executable = *Executable;
  Header.Job = *Job;
  Header.ProgramVersion = *Version;
  Header.CompilerSettings = std::string(Body.substr(Position));
  return Header;
}

bool TReportSectionHeader::ParseLine2(std::string_view Line)
{
  if (!Line.starts_with(Line2Start) || !Line.ends_with(LineEnd)) return false;
  const std::string_view Body = Line.substr(0, Line.size() - LineEnd.size());
  size_t Position = Line2Start.size();
  // In the bare line OS: ". both ends share the quote, so Position 5 lies past the 4 bytes of
  // Body; the search then finds nothing and the line is refused.
  const auto Os = TakeUntil(Body, Position, Line2Cpu);
  if (!Os) return false;
  const std::string_view Cpu = Body.substr(Position);
  // Splits at the last separator: A / B / C D gives the processor "A / B" and the features "C D".
  const size_t Features = Cpu.rfind(Line2Features);
  if (Features == std::string_view::npos) return false;
  // Assigned only after the last test, which keeps the record unchanged when the line is refused.
  OsDescription = *Os;
  CpuDescription = std::string(Cpu.substr(0, Features));
  VendorFeatureText = std::string(Cpu.substr(Features + Line2Features.size()));
  return true;
}
