// The commands' results as output documents, without running real kernels or sub-tests: the
// choice of candidates, the bench figures and the validation summary, and the noise warnings
// from faked readings.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>

#include "X87TestSupport.h"
#include "benchmark/BenchData.h"
#include "benchmark/BenchTestSupport.h"
#include "cli/BenchCommand.h"
#include "cli/CommandOutput.h"
#include "cli/NoiseWarnings.h"
#include "cli/ValidateCommand.h"
#include "report/ReportModel.h"
#include "report/RunContext.h"

namespace {

bool Contains(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

TEST(CandidateChoiceTest, NoWordsAPrecisionNamesAndAFilterChooseFromTheLists)
{
  struct TCase {
    std::vector<std::string> Words;
    std::string Filter;
    size_t Count;
    TChosenCandidate First;
  };
  const TCase Cases[] = {
      {{}, "", 38, {TPrecision::Extended, 0}},
      {{"double"}, "", 12, {TPrecision::Double, 0}},
      {{"SINGLE", "Vemrix_BEX_PAS_1", "Vemrix_TOV_IA32_1"}, "", 2, {TPrecision::Single, 5}},
      // A name in every list that holds it; Vemrix_RUV_IA32_3 is extended only.
      {{"Vemrix_TOV_IA32_1"}, "", 3, {TPrecision::Extended, 6}},
      {{"Vemrix_RUV_IA32_3"}, "", 1, {TPrecision::Extended, 5}},
      {{}, "MUN_IA32_[34]$", 6, {TPrecision::Extended, 9}},
      {{"Double"}, "^Vemrix_BEX", 2, {TPrecision::Double, 10}},
      // The classes, counts and alternatives that ordinary patterns use.
      {{"Extended"}, "(RUV|TOV)_IA32_\\d$", 4, {TPrecision::Extended, 3}},
      {{}, "^Vemrix_\\w{3}_PAS_\\d+$", 6, {TPrecision::Extended, 11}},
      {{"Single"}, "_Pas_[12]$|BEX_P", 3, {TPrecision::Single, 0}},
  };
  for (const TCase& Case : Cases) {
    TCandidateChoice Choice{Case.Words, Case.Filter, {}};
    SCOPED_TRACE(::testing::PrintToString(Case.Words) + " " + Case.Filter);
    ASSERT_EQ(Choice.Check(), std::nullopt);
    EXPECT_EQ(Choice.Chosen.size(), Case.Count);
    EXPECT_EQ(Choice.Chosen.front(), Case.First);
  }
  const std::pair<std::vector<std::string>, std::string> Wrong[] = {
      {{"Double", "Vemrix_RUV_IA32_3"}, "no candidate 'Vemrix_RUV_IA32_3' in Double"},
      {{"Vemrix_XYZ"}, "no candidate 'Vemrix_XYZ'"},
      {{"Quad"}, "no candidate 'Quad'"},
  };
  for (const auto& [Words, Message] : Wrong) EXPECT_EQ((TCandidateChoice{Words, "", {}}.Check()), Message);
  TCandidateChoice NothingLeft{{}, "^Nothing", {}}, NoPattern{{}, "(", {}}, Deep{{}, std::string(100000, '('), {}};
  EXPECT_EQ(NothingLeft.Check(), "no candidate matches --filter '^Nothing'");
  // A backtracking matcher spins for minutes on this pattern; the test's timeout bounds it.
  TCandidateChoice Pathological{{}, "(.*)*Q", {}};
  EXPECT_EQ(Pathological.Check(), "no candidate matches --filter '(.*)*Q'");
  EXPECT_TRUE(Contains(NoPattern.Check().value_or(""), "is not a regular expression"));
  EXPECT_EQ(Deep.Check(), "--filter is longer than 256 characters") << "refused before it can exhaust the stack";
}

// Stand-in kernels: each call takes the next score, and leaves best-run ticks of ten times it.
class BenchCommandTest : public TStartStateTest {
 protected:
  void SetUp() override
  {
    CounterFrequency = PerformanceCounterFrequency;
    SelectFirstCandidates();
  }
  TBenchKernel Kernel(TPrecision Precision)
  {
    return [this, Precision](TRunView&) {
      Calls.push_back(FunctionSelection(Precision).SelectedText());
      const int32_t Score = Scores.at(Next++);
      if (Score < 0) throw std::runtime_error("fault");
      BenchTimings = {Score * 10, Score * 10, Score * 10, Score * 10, Score * 10};
      return Score;
    };
  }

  std::vector<int32_t> Scores;
  size_t Next = 0;
  std::vector<std::string> Calls;
  TReportModel Report;
  TSilentRunView View;
  std::vector<std::string> FileLines;
  TRunContext Context{Report, View, FileLines, {}, {}, {}};
};

TEST_F(BenchCommandTest, RepetitionsTakeTheCandidatesInTurnAndTheFirstGivesTheScores)
{
  TKernelScope Kernels(TPrecision::Double, Kernel(TPrecision::Double), Kernel(TPrecision::Double));
  // Round 1: A 100+110, B 200+200; round 2: A 120+120, B 190+200; round 3: A 100+100, B fails.
  Scores = {100, 110, 200, 200, 120, 120, 190, 200, 100, 100, -1};
  const std::vector<TChosenCandidate> Chosen = {{TPrecision::Double, 3}, {TPrecision::Double, 5}};
  const std::vector<TBenchMeasurement> M = MeasureCandidates(Chosen, 3, std::nullopt, Context);

  const std::string A = "Vemrix_RUV_IA32_1", B = "Vemrix_TOV_IA32_1";
  EXPECT_EQ(Calls, (std::vector<std::string>{A, A, B, B, A, A, B, B, A, A, B}));
  ASSERT_EQ(M.size(), 2u);
  EXPECT_EQ(M[0].Line.Name, A);
  EXPECT_EQ(M[0].Line.Total, 210);
  EXPECT_EQ(M[0].Totals, (std::vector<int32_t>{210, 240, 200}));
  EXPECT_EQ(M[1].Line.Total, 400);
  EXPECT_EQ(M[1].Totals, (std::vector<int32_t>{400, 390})) << "a failed repetition adds no total";
  // 1000 + 1100 ns over 2 × 4,001,000 calls.
  EXPECT_DOUBLE_EQ(M[0].NsPerCall(), 2100.0 / 8002000);
  EXPECT_DOUBLE_EQ(M[0].SpreadPercent(), 100.0 * 40 / 220);
}

TEST_F(BenchCommandTest, TheRecordsGiveEveryFigureAndAFailureGivesNone)
{
  TBenchMeasurement Fast{TReportLine::Result("Vemrix_RUV_IA32_1", TPrecision::Double, "4", 100, 110, 210),
                         {4'001'000, 4'001'000},
                         {210, 220, 215}};
  TBenchMeasurement Slow{
      TReportLine::Result("Vemrix_TOV_IA32_1", TPrecision::Double, "8", 150, 150, 300), {6'001'500, 6'001'500}, {300}};
  TBenchMeasurement Failed{TReportLine::Failure("Vemrix_MUN_IA32_2", TPrecision::Double, "C"), {}, {}};
  TBenchMeasurement Single{TReportLine::Result("Vemrix_RUV_IA32_1", TPrecision::Single, "0", 90, 90, 180),
                           {8'002'000, 8'002'000},
                           {180, 180, 180}};
  const TOutputDocument Results = BenchResults({Fast, Slow, Failed, Single}, 2.5e9, 3);

  const std::vector<TRecord>& Records = Results.Tables.at(0).Records;
  ASSERT_EQ(Records.size(), 4u);
  const TRecord& F = Records[0];
  EXPECT_EQ(F["score1"], 100);
  EXPECT_EQ(F["total"], 210);
  EXPECT_DOUBLE_EQ(F["ns_per_call"].get<double>(), 1.0);
  EXPECT_DOUBLE_EQ(F["cycles_per_call"].get<double>(), 2.5);
  EXPECT_DOUBLE_EQ(F["ratio_to_fastest"].get<double>(), 1.0);
  EXPECT_EQ(F["totals"], TRecord::array({210, 220, 215}));
  EXPECT_EQ(F["min"], 210);
  EXPECT_EQ(F["median"], 215.0);
  EXPECT_EQ(F["max"], 220);
  EXPECT_DOUBLE_EQ(F["spread_percent"].get<double>(), 100.0 * 10 / 215);
  EXPECT_DOUBLE_EQ(Records[1]["ratio_to_fastest"].get<double>(), 1.5);
  EXPECT_DOUBLE_EQ(Records[3]["ratio_to_fastest"].get<double>(), 1.0) << "against its own precision";
  const TRecord& X = Records[2];
  EXPECT_EQ(X["failed"], true);
  for (const char* Key : {"score1", "score2", "total", "ns_per_call", "cycles_per_call", "median"})
    EXPECT_TRUE(X[Key].is_null()) << Key;

  EXPECT_EQ(Results.Summary,
            (std::vector<std::string>{"Double: fastest Vemrix_RUV_IA32_1, total 210, 1.00 ns per call; 3 benchmarked, "
                                      "1 failed; largest spread 4.7 % (Vemrix_RUV_IA32_1)",
                                      "Single: fastest Vemrix_RUV_IA32_1, total 180, 2.00 ns per call; 1 benchmarked, "
                                      "0 failed; largest spread 0.0 % (Vemrix_RUV_IA32_1)"}));
  // The explanation is wrapped for a terminal; it is looked for across its line breaks.
  std::string Table = RenderTable(Results);
  std::replace(Table.begin(), Table.end(), '\n', ' ');
  EXPECT_TRUE(Contains(Table, "Lower is faster"));
  EXPECT_TRUE(Contains(Table, "time-stamp counter")) << "the clock the cycles count";
  EXPECT_TRUE(Contains(Table, "2500.0 MHz"));
  EXPECT_TRUE(Contains(RenderCsv(Results),
                       "precision,name,alignment_digit,score1,score2,total,ns_per_call,"
                       "cycles_per_call,ratio_to_fastest,failed,totals,min,median,max,spread_percent"));
  EXPECT_FALSE(Contains(RenderCsv(BenchResults({Fast}, 2.5e9, 1)), "totals")) << "without repetitions";
}

TEST(ValidateCommandTest, EachVerdictCarriesItsReasonAndTheSummaryCountsBoth)
{
  TReportLine Failed = TReportLine::Validation("Vemrix_MUN_IA32_2", TPrecision::Single, "C", false);
  Failed.Reason = TFailureReason{"reference sweep", "X = (1, 2), Y = (3, 4): Phase q = 0.5 exceeds T = 0.0001"};
  const TOutputDocument Results =
      ValidationResults({TReportLine::Validation("Vemrix_RUV_Pas_1", TPrecision::Extended, "4", true), Failed});

  EXPECT_EQ(Results.Summary, std::vector<std::string>{"1 passed, 1 failed"});
  const nlohmann::json Document = nlohmann::json::parse(RenderJson(Results, {}));
  EXPECT_EQ(Document["results"], nlohmann::json::parse(R"([
      {"precision": "Extended", "name": "Vemrix_RUV_Pas_1", "alignment_digit": "4", "verdict": "Passed", "reason": null},
      {"precision": "Single", "name": "Vemrix_MUN_IA32_2", "alignment_digit": "C", "verdict": "Failed",
       "reason": {"subtest": "reference sweep", "message": "X = (1, 2), Y = (3, 4): Phase q = 0.5 exceeds T = 0.0001"}}
  ])"));
  EXPECT_TRUE(RenderCsv(Results).starts_with("precision,name,alignment_digit,verdict,reason.subtest,reason.message\n"));
  EXPECT_TRUE(Contains(RenderTable(Results), "Failed   reference sweep: X = (1, 2), Y = (3, 4)"));
}

TEST(NoiseWarningsTest, EachReadingWarnsOnlyWhereItApplies)
{
  TNoiseReadings Quiet;
  Quiet.LoadAverage = 1.0;
  Quiet.AllowedProcessors = 4;
  Quiet.TimingProcessor = 2;
  Quiet.Governors = {"performance"};
  Quiet.Boost = false;
  Quiet.Siblings = {{3, 0.1}};
  Quiet.Pinned = true;
  EXPECT_EQ(NoiseWarnings(Quiet), std::vector<std::string>{});

  struct TCase {
    const char* What;
    void (*Spoil)(TNoiseReadings&);
    std::string Warning;
  };
  const TCase Cases[] = {
      {"load above half the processors", [](TNoiseReadings& R) { R.LoadAverage = 2.5; },
       "load average over the last minute is 2.50 for 4 processors"},
      {"a process allowed one processor", [](TNoiseReadings& R) { R.AllowedProcessors = 1; },
       "is 1.00 for 1 processors"},
      {"a saving governor",
       [](TNoiseReadings& R) {
         R.Governors = {"performance", "powersave"};
       },
       "governor is 'powersave'"},
      {"boost", [](TNoiseReadings& R) { R.Boost = true; }, "boost (turbo) is on"},
      {"a busy sibling",
       [](TNoiseReadings& R) {
         R.Siblings = {{3, 0.8}};
       },
       "processor 3, which shares a core with the timing processor 2, was 80 % busy"},
      {"no pinning", [](TNoiseReadings& R) { R.Pinned = false; }, "not pinned to one processor (4 allowed)"},
  };
  for (const TCase& Case : Cases) {
    TNoiseReadings Readings = Quiet;
    Case.Spoil(Readings);
    const std::vector<std::string> Warnings = NoiseWarnings(Readings);
    ASSERT_EQ(Warnings.size(), 1u) << Case.What;
    EXPECT_TRUE(Contains(Warnings[0], Case.Warning)) << Warnings[0];
  }
  TNoiseReadings Unknown = Quiet;
  Unknown.LoadAverage.reset();
  Unknown.Governors.clear();
  Unknown.Boost.reset();
  Unknown.Siblings.clear();
  EXPECT_EQ(NoiseWarnings(Unknown), std::vector<std::string>{}) << "what the machine does not say warns of nothing";
}

}  // namespace
