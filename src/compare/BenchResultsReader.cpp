/*
 * Turns the JSON of a bench run into the form a parsed report file has. ReadComparedFile picks the
 * reader by content, ParseBenchResults throws when the document's outer shape does not fit, and a
 * parser object then takes the results one by one. A result that does not fit costs a recorded
 * problem instead of an exception, so the rest still loads. The parser's constructor opens the one
 * section that results go to, and Finish uses the parser up.
 */
#include "compare/BenchResultsReader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>
#include <utility>

namespace {

using TJson = nlohmann::json;

std::string StringAt(const TJson& Object, const char* Key)
{
  const auto Found = Object.find(Key);
  return Found != Object.end() && Found->is_string() ? Found->get<std::string>() : std::string();
}

// Takes whole numbers from 0 to 2147483647. 12.0 is a JSON float and is refused; an unsigned value
// beyond int64_t, such as 18446744073709551615, turns into -1 in the conversion and fails the same
// test as a real negative.
std::optional<int32_t> TotalOf(const TJson& Value)
{
  if (!Value.is_number_integer()) return std::nullopt;
  const int64_t Number = Value.get<int64_t>();
  if (Number < 0 || Number > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return int32_t(Number);
}

// The totals per repetition: "samples": {"totals": [...]}, or "totals" as runs with
// --repetitions wrote them before there were samples. Nothing when the result has neither.
const TJson* RepetitionTotals(const TJson& Result)
{
  // "samples" wins when both forms are there, and one without "totals" falls through to the older
  // key. The pointer returned leads into Result, so it lives only as long as the document.
  if (const auto Samples = Result.find("samples"); Samples != Result.end() && Samples->is_object())
    if (const auto Totals = Samples->find("totals"); Totals != Samples->end()) return &*Totals;
  if (const auto Totals = Result.find("totals"); Totals != Result.end()) return &*Totals;
  return nullptr;
}

class TBenchResultsParser {
 public:
  TBenchResultsParser(const std::string& Path, const TJson& Document)
  {
    File.Path = Path;
    const TJson& Machine = ObjectAt(Document, "machine");
    File.Tag = StringAt(Machine, "file_tag");
    TReportSection& Section = File.Sections.emplace_back();
    Section.FirstLine = 1;
    Section.Header.Job = "benchmark";
    Section.Header.Executable = StringAt(Document, "program");
    Section.Header.ProgramVersion = StringAt(Document, "version");
    Section.Header.OsDescription = StringAt(Machine, "os");
    Section.Header.CpuDescription = StringAt(Machine, "processor");
    Section.Header.Timestamp = StringAt(ObjectAt(Document, "context"), "date");
  }

  // Either adds a line and its totals together or records one problem and adds nothing: the checks
  // come before the two pushes, so Lines and RepeatedTotals stay matched by index.
  void Add(size_t Number, const TJson& Result)
  {
    if (!Result.is_object()) return Problem(Number, "not an object");
    const std::optional<TPrecision> Precision = ParsePrecision(StringAt(Result, "precision"), TWordCase::Exact);
    if (!Precision) return Problem(Number, "no precision " + PrecisionWordList());
    const std::string Name = StringAt(Result, "name");
    const std::string Digit = StringAt(Result, "alignment_digit");
    const bool Failed = Result.contains("failed") && Result["failed"].is_boolean() && Result["failed"].get<bool>();
    // A failure line needs no scores; a measured run replaces it below. A "failed" that is missing
    // or not a boolean counts as measured, so the scores are then required.
    TReportLine Line = TReportLine::Failure(Name, *Precision, Digit);
    std::vector<int32_t> Totals;
    if (!Failed) {
      const std::optional<int32_t> Score1 = TotalOf(Result.value("score1", TJson())),
                                   Score2 = TotalOf(Result.value("score2", TJson())),
                                   Total = TotalOf(Result.value("total", TJson()));
      // A missing score arrived as null, which TotalOf refuses. The sum is taken in int64_t
      // because two scores near 2147483647 would overflow int32_t.
      if (!Score1 || !Score2 || !Total || int64_t(*Score1) + *Score2 != *Total)
        return Problem(Number, "no scores score1 + score2 = total of a measured run");
      Line = TReportLine::Result(Name, *Precision, Digit, *Score1, *Score2, *Total);
      if (const TJson* Repeated = RepetitionTotals(Result)) {
        if (!Repeated->is_array()) return Problem(Number, "totals per repetition that are not a list");
        for (const TJson& Value : *Repeated) {
          const std::optional<int32_t> Repetition = TotalOf(Value);
          if (!Repetition) return Problem(Number, "a total per repetition that is not a whole number of 0 or more");
          Totals.push_back(*Repetition);
        }
      }
    }
    // Tabs separate a report line's fields: every line read can be written back as report
    // files hold it.
    if (TReportLine::Parse(Line.Format()) != Line) return Problem(Number, "a name or alignment digit with a tab");
    File.Sections.back().Lines.push_back(std::move(Line));
    File.Sections.back().RepeatedTotals.push_back(std::move(Totals));
  }

  TReportFile Finish() &&
  {
    // The closing count comes on top of the bound: MaxProblemsPerFile + 5 bad results give
    // MaxProblemsPerFile problems and then "5 more results that could not be read".
    if (ProblemsLeftOut > 0)
      File.Problems.push_back({File.Path, 0, std::to_string(ProblemsLeftOut) + " more results that could not be read"});
    // A section with repetitions for none of its lines is an ordinary one.
    std::vector<std::vector<int32_t>>& Repeated = File.Sections.back().RepeatedTotals;
    if (std::all_of(Repeated.begin(), Repeated.end(), [](const auto& Totals) { return Totals.empty(); }))
      Repeated.clear();
    return std::move(File);
  }

 private:
  void Problem(size_t Number, const std::string& Reason)
  {
    if (File.Problems.size() < MaxProblemsPerFile)
      File.Problems.push_back({File.Path, 0, "result " + std::to_string(Number) + ": " + Reason});
    else ++ProblemsLeftOut;
  }

  // Returns a reference, so the fallback is a static object that outlives the call; keys looked up
  // in it are simply not found.
  static const TJson& ObjectAt(const TJson& Document, const char* Key)
  {
    static const TJson Empty = TJson::object();
    const auto Found = Document.find(Key);
    return Found != Document.end() && Found->is_object() ? *Found : Empty;
  }

  TReportFile File;
  size_t ProblemsLeftOut = 0;
};

}  // namespace

bool IsBenchResultsJson(std::string_view Content)
{
  // The cast is needed because std::isspace is undefined for negative char values. Empty or blank
  // content gives false and goes to the report parser.
  const auto First =
      std::find_if(Content.begin(), Content.end(), [](char C) { return !std::isspace((unsigned char)C); });
  return First != Content.end() && *First == '{';
}

TReportFile ParseBenchResults(const std::string& Path, std::string_view Content)
{
  const TJson Document = TJson::parse(Content, nullptr, false);
  if (Document.is_discarded())
    throw TReportFileError(Path + ": neither a report file nor valid JSON of vemrix-cli bench");
  const auto Results = Document.is_object() ? Document.find("results") : Document.end();
  if (!Document.is_object() || Results == Document.end() || !Results->is_array())
    throw TReportFileError(Path + ": JSON without the \"results\" list of vemrix-cli bench");
  TBenchResultsParser Parser(Path, Document);
  size_t Number = 0;
  // Counts from 1 and includes skipped results, so the number in a problem is the place in the
  // "results" list.
  for (const TJson& Result : *Results) Parser.Add(++Number, Result);
  return std::move(Parser).Finish();
}

TReportFile ReadComparedFile(const std::string& Path)
{
  const std::string Content = ReadReportFileContent(Path);
  return IsBenchResultsJson(Content) ? ParseBenchResults(Path, Content) : ParseReportFile(Path, Content);
}
