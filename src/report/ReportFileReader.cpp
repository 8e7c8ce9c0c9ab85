/*
 * Turns the bytes of a report file into sections of typed lines and a list of problems.
 * ReadReportFile loads the content, and ParseReportFile splits it and feeds the lines in order to
 * a TReportFileParser, whose state says what the next line may be. Finish then hands over the
 * collected record. A line that cannot be read does not stop the parse, while a file that cannot
 * be read or has no section raises TReportFileError.
 */
#include "report/ReportFileReader.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "platform/Files.h"
#include "report/ReportFile.h"
#include "report/TextForms.h"

namespace {

// Bytes of a line quoted in a problem: enough to recognise it.
constexpr size_t ExcerptBytes = 48;

std::string Excerpt(std::string_view Line)
{
  size_t Cut = std::min(Line.size(), ExcerptBytes);
  // A byte of the form 10xxxxxx at Cut continues a character begun earlier. With a two-byte
  // character at bytes 47 and 48, Cut moves from 48 to 47 and the excerpt leaves that character
  // out whole.
  while (Cut < Line.size() && Cut > 0 && (static_cast<unsigned char>(Line[Cut]) & 0xC0) == 0x80)
    --Cut;  // not inside a UTF-8 character
  std::string Quoted(1, '"');
  Quoted += PrintableText(Line.substr(0, Cut));
  Quoted += Cut < Line.size() ? "...\"" : "\"";
  return Quoted;
}

// Why a line that parses is still no line a run writes, or nothing when it is one.
std::optional<std::string> Inconsistency(const TReportLine& Line)
{
  if (Line.Kind != TReportLine::TKind::Result) return std::nullopt;
  if (Line.Score1 < 0 || Line.Score2 < 0) return "a score below zero";
  // Added in 64 bits because two scores of 2000000000 make 4000000000, more than a signed 32-bit
  // sum can hold.
  if (static_cast<int64_t>(Line.Score1) + Line.Score2 != Line.Total)
    return "the total " + std::to_string(Line.Total) + " is not score 1 + score 2 (" + std::to_string(Line.Score1) +
           " + " + std::to_string(Line.Score2) + ")";
  return std::nullopt;
}

class TReportFileParser {
 public:
  explicit TReportFileParser(const std::string& Path)
  {
    File.Path = Path;
    File.Tag = ReportFileTag(Path).value_or("");
  }

  void ReadLine(size_t Number, std::string_view Line)
  {
    // Tried first and in every state, so a new section starts even when the empty line that should
    // end the previous one is missing.
    if (std::optional<TReportSectionHeader> Header = TReportSectionHeader::ParseLine1(Line)) {
      File.Sections.push_back({Number, std::move(*Header), {}, {}});
      State = TState::AfterHeader1;
      return;
    }
    if (State == TState::AfterHeader1) {
      State = TState::InSection;
      if (File.Sections.back().Header.ParseLine2(Line)) return;
      Problem(Number, "the second header line (OS: \"...\". CPU :\"... / ...\".) is missing");
    }
    if (Line.empty()) {
      State = TState::BetweenSections;
      return;
    }
    switch (State) {
      case TState::BeforeFirstSection: return;  // old or foreign bytes
      case TState::BetweenSections: Problem(Number, "a line outside any section: " + Excerpt(Line)); return;
      // AfterHeader1 was left above and cannot arrive here; it is listed so that the switch names
      // each state.
      case TState::AfterHeader1:
      case TState::InSection: break;
    }
    const std::optional<TReportLine> Parsed = TReportLine::Parse(std::string(Line));
    if (!Parsed) return Problem(Number, "not a validation, result or failure line: " + Excerpt(Line));
    if (const std::optional<std::string> Reason = Inconsistency(*Parsed)) return Problem(Number, *Reason);
    File.Sections.back().Lines.push_back(std::move(*Parsed));
  }

  // Callable on an expiring parser only, because it moves the collected record out.
  TReportFile Finish() &&
  {
    if (File.Sections.empty())
      throw TReportFileError(File.Path +
                             ": not a report file of vemrix (no section header \"[date time] Running ...\")");
    if (ProblemsLeftOut > 0)
      File.Problems.push_back({File.Path, 0, std::to_string(ProblemsLeftOut) + " more lines that could not be read"});
    return std::move(File);
  }

 private:
  enum class TState { BeforeFirstSection, AfterHeader1, InSection, BetweenSections };

  void Problem(size_t Line, std::string Reason)
  {
    if (File.Problems.size() < MaxProblemsPerFile) File.Problems.push_back({File.Path, Line, std::move(Reason)});
    else ++ProblemsLeftOut;
  }

  TReportFile File;
  TState State = TState::BeforeFirstSection;
  size_t ProblemsLeftOut = 0;
};

}  // namespace

std::string TReportProblem::Text() const
{
  return Line == 0 ? File + ": " + Reason : File + ":" + std::to_string(Line) + ": " + Reason;
}

std::optional<std::string> ReportFileTag(const std::string& Path)
{
  const std::string Name = std::filesystem::path(Path).filename().string();
  constexpr std::string_view Prefix = "Vemrix_", Suffix = ".txt";
  if (!Name.starts_with(Prefix) || !Name.ends_with(Suffix)) return std::nullopt;
  // The length cannot drop below zero: Prefix contains no '.', so Suffix cannot overlap it. From
  // Vemrix_2.1_Results_lab_a.txt, Rest is 2.1_Results_lab_a, its first '_' ends the version, and
  // the tag is lab_a, underscore included.
  const std::string_view Rest =
      std::string_view(Name).substr(Prefix.size(), Name.size() - Prefix.size() - Suffix.size());
  const size_t AfterVersion = Rest.find('_');
  if (AfterVersion == std::string_view::npos) return std::nullopt;
  const std::string_view KindAndTag = Rest.substr(AfterVersion + 1);
  for (std::string_view Kind : {"Benchmark_", "Validation_", "Results_"})
    if (KindAndTag.starts_with(Kind) && KindAndTag.size() > Kind.size())
      return std::string(KindAndTag.substr(Kind.size()));
  return std::nullopt;
}

TReportFile ParseReportFile(const std::string& Path, std::string_view Content)
{
  // Lines ended by CR alone (as old Mac editors save them) would all read as one line.
  const size_t FirstCr = Content.find('\r');
  // A CR as the very last byte is let through, since it may be a single line cut off inside its CR
  // LF.
  if (Content.find('\n') == std::string_view::npos && FirstCr != std::string_view::npos && FirstCr + 1 < Content.size())
    throw TReportFileError(Path + ": its lines end in CR alone; a report file's lines end in CR LF or LF");
  TReportFileParser Parser(Path);
  size_t Number = 0;
  // The views point into the vector SplitLines returns, which the loop keeps alive; the parser
  // copies whatever it stores.
  for (std::string_view Line : SplitLines(std::string(Content))) {
    // A last line cut off after the CR of its CR LF ends there too.
    if (Line.ends_with('\r')) Line.remove_suffix(1);
    Parser.ReadLine(++Number, Line);
  }
  return std::move(Parser).Finish();
}

std::string ReadReportFileContent(const std::string& Path)
{
  std::optional<std::string> Content;
  try {
    Content = ReadWholeFile(Path, SystemFileCalls(), MaxReportFileBytes);
  } catch (const TFileError& Error) {
    // Callers then have one exception type to catch for a file that cannot be used.
    throw TReportFileError(Error.what());
  }
  if (!Content) throw TReportFileError(Path + ": no such file");
  return std::move(*Content);
}

TReportFile ReadReportFile(const std::string& Path) { return ParseReportFile(Path, ReadReportFileContent(Path)); }
