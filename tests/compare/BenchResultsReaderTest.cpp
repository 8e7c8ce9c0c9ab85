// Bench results read as a benchmark section: the machine, the lines and the totals per
// repetition, and every way a result can be unreadable named as its problem.
#include "compare/BenchResultsReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using TJson = nlohmann::json;

// A measured run as the reader accepts it. The second score is the total less the first, so the
// two add up for odd totals too: 101 gives 50 and 51.
TJson Measured(const std::string& Name, int Total)
{
  return {{"precision", "Double"},       {"name", Name},   {"alignment_digit", "4"}, {"score1", Total / 2},
          {"score2", Total - Total / 2}, {"total", Total}, {"ns_per_call", 20.5},    {"failed", false}};
}

std::string Document(const std::vector<TJson>& Results)
{
  return TJson{{"program", "vemrix-cli"},
               {"version", "2.0.0"},
               {"machine", {{"file_tag", "kvm"}, {"processor", "QEMU Virtual CPU"}, {"os", "Debian 12"}}},
               {"context", {{"date", "2026-12-24T18:05:00Z"}, {"host_name", "kvm"}}},
               {"warnings", TJson::array()},
               {"results", Results}}
      .dump(2);
}

TEST(BenchResultsReaderTest, ReadsTheMachineTheResultsAndTheirRepetitions)
{
  TJson WithSamples = Measured("Vemrix_MUN_IA32_4", 101);
  // Repetitions come in two shapes: a list under "samples", and below a "totals" list directly in
  // the result. Both must end up in RepeatedTotals.
  WithSamples["samples"] = {{"totals", {101, 99, 104}}, {"ns_per_call", {20.1, 19.9, 20.9}}};
  TJson WrittenBeforeSamples = Measured("Vemrix_TOV_IA32_1", 120);
  WrittenBeforeSamples["totals"] = {120, 118};
  const TJson Failed = {{"precision", "Single"}, {"name", "Vemrix_RUV_IA32_2"}, {"alignment_digit", ""},
                        {"score1", nullptr},     {"score2", nullptr},           {"total", nullptr},
                        {"failed", true}};
  // White space before the opening brace must not stop the reader.
  const TReportFile File = ParseBenchResults(
      "runs/kvm.json", "\n  " + Document({WithSamples, WrittenBeforeSamples, Failed, Measured("Once", 90)}));

  EXPECT_EQ(File.Tag, "kvm");
  EXPECT_TRUE(File.Problems.empty());
  ASSERT_EQ(File.Sections.size(), 1u);
  const TReportSection& Section = File.Sections[0];
  EXPECT_EQ(Section.Header.Job, "benchmark");
  EXPECT_EQ(Section.Header.CpuDescription, "QEMU Virtual CPU");
  EXPECT_EQ(Section.Header.OsDescription, "Debian 12");
  EXPECT_EQ(Section.Header.Timestamp, "2026-12-24T18:05:00Z");
  // The failed run has null scores and still gives a line, so Lines keeps one entry per result, in
  // the document's order.
  EXPECT_EQ(Section.Lines,
            (std::vector<TReportLine>{TReportLine::Result("Vemrix_MUN_IA32_4", TPrecision::Double, "4", 50, 51, 101),
                                      TReportLine::Result("Vemrix_TOV_IA32_1", TPrecision::Double, "4", 60, 60, 120),
                                      TReportLine::Failure("Vemrix_RUV_IA32_2", TPrecision::Single, ""),
                                      TReportLine::Result("Once", TPrecision::Double, "4", 45, 45, 90)}));
  // This runs parallel to Lines: a result without repetitions takes an empty list, so that the
  // indexes still match. When no result has repetitions the whole vector is empty, as the next
  // check shows.
  EXPECT_EQ(Section.RepeatedTotals, (std::vector<std::vector<int32_t>>{{101, 99, 104}, {120, 118}, {}, {}}));

  EXPECT_TRUE(ParseBenchResults("once.json", Document({Measured("Once", 90)})).Sections[0].RepeatedTotals.empty())
      << "without repetitions the section is an ordinary one";
}

TEST(BenchResultsReaderTest, NamesEachResultItCannotReadAndKeepsTheRest)
{
  // Takes a good result of total 100, scores 50 and 50, and replaces or adds one field, so that a
  // case fails for that field alone.
  const auto With = [](const char* Key, TJson Value) {
    TJson Result = Measured("Bad", 100);
    Result[Key] = std::move(Value);
    return Result;
  };
  struct TCase {
    TJson Result;
    std::string Reason;
  };
  // A total of 99 misses 50 + 50 by one. 2^40 does not fit in 32 bits; cut down to them it would
  // turn into 0.
  for (const TCase& Case : {
           TCase{TJson::array(), "not an object"},
           TCase{With("precision", "double"), "no precision Extended, Double or Single"},
           TCase{With("total", 99), "no scores score1 + score2 = total of a measured run"},
           TCase{With("score1", 3.5), "no scores score1 + score2 = total of a measured run"},
           TCase{With("total", int64_t{1} << 40), "no scores score1 + score2 = total of a measured run"},
           TCase{With("name", "two\tfields"), "a name or alignment digit with a tab"},
           TCase{With("alignment_digit", "\t"), "a name or alignment digit with a tab"},
           TCase{With("totals", "100 101"), "totals per repetition that are not a list"},
           TCase{With("samples", {{"totals", {100, -1}}}),
                 "a total per repetition that is not a whole number of 0 or more"},
       }) {
    // The good result stands first, so the bad one is number 2: the messages count results from 1.
    const TReportFile File = ParseBenchResults("a.json", Document({Measured("Good", 80), Case.Result}));
    ASSERT_EQ(File.Problems.size(), 1u) << Case.Reason;
    EXPECT_EQ(File.Problems[0].Text(), "a.json: result 2: " + Case.Reason);
    EXPECT_EQ(File.Sections[0].Lines.size(), 1u) << "the good result stays";
  }
}

TEST(BenchResultsReaderTest, TellsJsonFromReportTextAndRefusesWhatIsNeither)
{
  // A report's dated header starts with a bracket, which could also open a JSON array, so a
  // bracket must not be taken for bench results; the brace of an object is.
  EXPECT_TRUE(IsBenchResultsJson(" \r\n{}"));
  EXPECT_FALSE(IsBenchResultsJson("[12/24/26 10:00:00] Running \"vemrix\" benchmark"));
  EXPECT_FALSE(IsBenchResultsJson(""));
  // Cut off, without results, or with results that are no list: such a file is refused as a whole
  // by an exception, unlike a single bad result, which becomes a listed problem.
  for (const char* Content : {"{\"results\": [", "{}", "{\"results\": {}}", "{\"results\": 3}"}) {
    EXPECT_THROW(ParseBenchResults("a.json", Content), TReportFileError) << Content;
  }
  try {
    ParseBenchResults("a.json", "{");
  } catch (const TReportFileError& Error) {
    EXPECT_EQ(std::string(Error.what()), "a.json: neither a report file nor valid JSON of vemrix-cli bench");
  }
}

}  // namespace
