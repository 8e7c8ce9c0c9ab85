/*
 * Builds report lines, writes them as tab-separated text and reads that text back. The three
 * factories go through Of, which fills the shared fields and leaves the others at their defaults,
 * and then set what their kind adds. Parse tells the kinds apart by the number of fields and by
 * the fourth field, then builds the record through the same factories. Format and Parse share the
 * words and the failure score, so a change to the layout of one has to be made in the other.
 */
#include "report/ReportLine.h"

#include <charconv>
#include <utility>
#include <vector>

namespace {

constexpr const char* PassedWord = "Passed";
constexpr const char* FailedWord = "Failed";
// The scores a failure line carries in place of its measurements.
constexpr const char* FailureScore = "9999";

std::vector<std::string> SplitAtTabs(const std::string& Text)
{
  std::vector<std::string> Fields;
  size_t Start = 0;
  // The step runs only after a tab was found, so Tab + 1 never starts from npos. Text that ends in
  // a tab leaves Start at its size, where find and substr are still valid.
  for (size_t Tab; (Tab = Text.find('\t', Start)) != std::string::npos; Start = Tab + 1)
    Fields.push_back(Text.substr(Start, Tab - Start));
  // What follows the last tab is a field too: "a\t\tb" gives "a", "" and "b", and empty text gives
  // one empty field.
  Fields.push_back(Text.substr(Start));
  return Fields;
}

// Every field, an empty one too, keeps its place: a tab goes between each two.
std::string JoinWithTabs(std::initializer_list<std::string> Fields)
{
  std::string Line;
  // The first field is known by its address, not its value, so an empty or repeated field still
  // gets its tab.
  for (const std::string& Field : Fields) Line += (&Field == Fields.begin() ? "" : "\t") + Field;
  return Line;
}

// A score exactly as std::to_string writes it, so that a parsed line formats to the same text.
std::optional<int32_t> ParseScore(const std::string& Text)
{
  int32_t Value;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  // Error is tested first because Value stays unset when parsing fails. "12a" stops before the end
  // of the text and is refused; "007" and "-0" parse, but would format as "7" and "0", so the
  // comparison refuses them.
  if (Error != std::errc() || End != Text.data() + Text.size() || std::to_string(Value) != Text) return std::nullopt;
  return Value;
}

}  // namespace

std::string TFailureReason::Text() const { return SubTest + " failed; " + Message; }

TReportLine TReportLine::Validation(std::string Name, TPrecision Precision, std::string Digit, bool Passed)
{
  TReportLine Line = Of(TKind::Validation, std::move(Name), Precision, std::move(Digit));
  Line.Passed = Passed;
  return Line;
}

TReportLine TReportLine::Result(std::string Name, TPrecision Precision, std::string Digit, int32_t Score1,
                                int32_t Score2, int32_t Total)
{
  TReportLine Line = Of(TKind::Result, std::move(Name), Precision, std::move(Digit));
  Line.Score1 = Score1;
  Line.Score2 = Score2;
  Line.Total = Total;
  return Line;
}

TReportLine TReportLine::Failure(std::string Name, TPrecision Precision, std::string Digit)
{
  return Of(TKind::Failure, std::move(Name), Precision, std::move(Digit));
}

TReportLine TReportLine::Of(TKind Kind, std::string Name, TPrecision Precision, std::string Digit)
{
  TReportLine Line;
  Line.Kind = Kind;
  Line.Name = std::move(Name);
  Line.Precision = Precision;
  Line.AlignmentDigit = std::move(Digit);
  return Line;
}

std::string TReportLine::Format() const
{
  const std::string Word = PrecisionWord(Precision);
  switch (Kind) {
    case TKind::Validation: return JoinWithTabs({Name, Word, AlignmentDigit, Passed ? PassedWord : FailedWord});
    case TKind::Result:
      return JoinWithTabs(
          {Name, Word, AlignmentDigit, std::to_string(Score1), std::to_string(Score2), std::to_string(Total)});
    case TKind::Failure: break;
  }
  // A failure has six fields like a result, with the word where score 1 would stand.
  return JoinWithTabs({Name, Word, AlignmentDigit, FailedWord, FailureScore, FailureScore});
}

std::optional<TReportLine> TReportLine::Parse(const std::string& Text)
{
  const std::vector<std::string> Fields = SplitAtTabs(Text);
  // This check also makes the fixed indexes below valid.
  if (Fields.size() != 4 && Fields.size() != 6) return std::nullopt;
  const std::optional<TPrecision> Precision = ParsePrecision(Fields[1], TWordCase::Exact);
  if (!Precision) return std::nullopt;
  const std::string& Name = Fields[0];
  const std::string& Digit = Fields[2];

  if (Fields.size() == 4) {
    if (Fields[3] != PassedWord && Fields[3] != FailedWord) return std::nullopt;
    return Validation(Name, *Precision, Digit, Fields[3] == PassedWord);
  }
  // Tested before the scores are parsed, since ParseScore refuses the word. A result whose scores
  // happen to be 9999 stays a result, because its fourth field is a number.
  if (Fields[3] == FailedWord) {
    if (Fields[4] != FailureScore || Fields[5] != FailureScore) return std::nullopt;
    return Failure(Name, *Precision, Digit);
  }
  const std::optional<int32_t> Score1 = ParseScore(Fields[3]), Score2 = ParseScore(Fields[4]),
                               Total = ParseScore(Fields[5]);
  if (!Score1 || !Score2 || !Total) return std::nullopt;
  return Result(Name, *Precision, Digit, *Score1, *Score2, *Total);
}
