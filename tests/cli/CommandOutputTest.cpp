// The commands' results as output documents, without running real kernels or sub-tests: the
// choice of candidates, the bench figures and the validation summary, and the noise warnings
// from faked readings.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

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

// Feeds hand-made inputs to the command code and checks what comes back. Word lists and filters go
// through the candidate choice, scripted kernels through the measuring loop, and hand-filled
// measurements, verdict lines and machine readings through the functions that build documents and
// warnings. Documents are checked first as records and then as rendered table, CSV or JSON text.
// The bench fixture holds one script of scores and one log of calls, which its kernels share, so
// the order of calls decides which candidate gets which score. Contains serves the checks that pin
// only part of a text.
bool Contains(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

// Check returns no value on success and the error text otherwise, and fills the third member,
// which starts empty. Testing the size together with the first element pins both how many
// candidates are chosen and where the choice begins.
TEST(CandidateChoiceTest, NoWordsAPrecisionNamesAndAFilterChooseFromTheLists)
{
  struct TCase {
    std::vector<std::string> Words;
    std::string Filter;
    size_t Count;
    // The number is an index into that precision's own list, so one name can have different
    // indexes: Vemrix_TOV_IA32_1 is 6 in Extended here and 5 in Double in the bench test below.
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
    // Must stop the test on failure: an empty choice comes back as a message, so only a passed
    // check makes front() below valid.
    ASSERT_EQ(Choice.Check(), std::nullopt);
    EXPECT_EQ(Choice.Chosen.size(), Case.Count);
    EXPECT_EQ(Choice.Chosen.front(), Case.First);
  }
  // A word that is no precision is looked up as a candidate name, hence the message for "Quad".
  // The message ends in "in Double" only where a precision was given as well.
  const std::pair<std::vector<std::string>, std::string> Wrong[] = {
      {{"Double", "Vemrix_RUV_IA32_3"}, "no candidate 'Vemrix_RUV_IA32_3' in Double"},
      {{"Vemrix_XYZ"}, "no candidate 'Vemrix_XYZ'"},
      {{"Quad"}, "no candidate 'Quad'"},
  };
  // The extra parentheses keep the commas inside the braces from being read as separators of macro
  // arguments.
  for (const auto& [Words, Message] : Wrong) EXPECT_EQ((TCandidateChoice{Words, "", {}}.Check()), Message);
  // NoPattern and Deep both hold unclosed groups, but Deep is 100000 characters long. It has to
  // get the length message, so the length is tested before the pattern is compiled.
  TCandidateChoice NothingLeft{{}, "^Nothing", {}}, NoPattern{{}, "(", {}}, Deep{{}, std::string(100000, '('), {}};
  EXPECT_EQ(NothingLeft.Check(), "no candidate matches --filter '^Nothing'");
  // A backtracking matcher spins for minutes on this pattern; the test's timeout bounds it.
  TCandidateChoice Pathological{{}, "(.*)*Q", {}};
  EXPECT_EQ(Pathological.Check(), "no candidate matches --filter '(.*)*Q'");
  // value_or turns a missing message into an empty string, so a wrongly accepted pattern fails the
  // check instead of throwing.
  EXPECT_TRUE(Contains(NoPattern.Check().value_or(""), "is not a regular expression"));
  EXPECT_EQ(Deep.Check(), "--filter is longer than 256 characters") << "refused before it can exhaust the stack";
}

// Stand-in kernels: each call takes the next score, and leaves best-run ticks of ten times it.
class BenchCommandTest : public TStartStateTest {
 protected:
  void SetUp() override
  {
    // The expected times rest on this frequency making one tick one nanosecond: scores 100 and 110
    // leave 1000 and 1100 ticks, which are checked as 2100 ns.
    CounterFrequency = PerformanceCounterFrequency;
    SelectFirstCandidates();
  }
  // Builds a kernel that plays back Scores. All kernels made here share Scores, Next and Calls, so
  // a single script covers both kernels of a candidate and all candidates in the order they are
  // run.
  TBenchKernel Kernel(TPrecision Precision)
  {
    // The closure keeps a pointer to the fixture, so it must not be called after the test object
    // is gone; the kernel scope in the test body ends earlier.
    return [this, Precision](TRunView&) {
      // Logged before the score is taken, so that a call that then fails still appears in Calls.
      Calls.push_back(FunctionSelection(Precision).SelectedText());
      // at() throws once the script is used up, so a call too many shows as an error instead of
      // reading past the end. Next advances before the failure test, so a failing call uses up its
      // score too.
      const int32_t Score = Scores.at(Next++);
      if (Score < 0) throw std::runtime_error("fault");
      // Five equal readings make the best run the same whichever of them is picked.
      BenchTimings = {Score * 10, Score * 10, Score * 10, Score * 10, Score * 10};
      return Score;
    };
  }

  // One entry per kernel call, in call order; a negative entry makes that call throw.
  std::vector<int32_t> Scores;
  size_t Next = 0;
  std::vector<std::string> Calls;
  TReportModel Report;
  TSilentRunView View;
  std::vector<std::string> FileLines;
  // Built from Report, View and FileLines, which must stay declared above it because members are
  // initialised in declaration order.
  TRunContext Context{Report, View, FileLines, {}, {}, {}};
};

TEST_F(BenchCommandTest, RepetitionsTakeTheCandidatesInTurnAndTheFirstGivesTheScores)
{
  TKernelScope Kernels(TPrecision::Double, Kernel(TPrecision::Double), Kernel(TPrecision::Double));
  // Round 1: A 100+110, B 200+200; round 2: A 120+120, B 190+200; round 3: A 100+100, B fails.
  Scores = {100, 110, 200, 200, 120, 120, 190, 200, 100, 100, -1};
  // Indexes 3 and 5 of the Double list are the candidates named A and B below.
  const std::vector<TChosenCandidate> Chosen = {{TPrecision::Double, 3}, {TPrecision::Double, 5}};
  const std::vector<TBenchMeasurement> M = MeasureCandidates(Chosen, 3, std::nullopt, Context);

  const std::string A = "Vemrix_RUV_IA32_1", B = "Vemrix_TOV_IA32_1";
  // A candidate makes two calls per round, one for each score. The last round ends in a single B
  // because its first kernel throws and the second is then not run.
  EXPECT_EQ(Calls, (std::vector<std::string>{A, A, B, B, A, A, B, B, A, A, B}));
  ASSERT_EQ(M.size(), 2u);
  EXPECT_EQ(M[0].Line.Name, A);
  // The line keeps the first round's 100 + 110 = 210, although the third round's 200 is lower.
  EXPECT_EQ(M[0].Line.Total, 210);
  // One sum per round, in round order: 100 + 110, 120 + 120, 100 + 100.
  EXPECT_EQ(M[0].Totals, (std::vector<int32_t>{210, 240, 200}));
  EXPECT_EQ(M[1].Line.Total, 400);
  EXPECT_EQ(M[1].Totals, (std::vector<int32_t>{400, 390})) << "a failed repetition adds no total";
  // 1000 + 1100 ns over 2 × 4,001,000 calls.
  EXPECT_DOUBLE_EQ(M[0].NsPerCall(), 2100.0 / 8002000);
  EXPECT_DOUBLE_EQ(M[0].SpreadPercent(), 100.0 * 40 / 220);
}

// Twelve rounds over a clock that drifts by 2 % a round, each candidate at its own factor of it
// with a wobble of its own per round (alternating with the round's parity).
std::vector<double> DriftingRounds(double Factor, double Wobble)
{
  std::vector<double> Values;
  // Even rounds take 1 + Wobble and odd ones 1 - Wobble. With factor 1.002 and wobble 0.015, round
  // 0 gives 10 × 1.002 × 1.015 = 10.17 and round 1 gives 10.2 × 1.002 × 0.985 = 10.07. Divided by
  // the steady candidate's value of the same round, the drift cancels and leaves 1.017 and 0.987,
  // on both sides of 1.
  for (int Round = 0; Round < 12; ++Round)
    Values.push_back(10 * (1 + 0.02 * Round) * Factor * (Round % 2 ? 1 - Wobble : 1 + Wobble));
  return Values;
}

TEST_F(BenchCommandTest, WithRepetitionsTheRoundsRankAndTheRecordsKeepEveryValue)
{
  // Makes a complete measurement from a total and a shape of rounds. The three totals are T, T +
  // 10 and T + 5, so the first is the minimum, the second the maximum and the last the median, and
  // a mix-up of position and rank shows.
  const auto Result = [](const char* Name, TPrecision Precision, int32_t Total, double Factor, double Wobble) {
    // The second score is the remainder, so the two always add up to Total, odd totals included.
    TBenchMeasurement M{TReportLine::Result(Name, Precision, "4", Total / 2, Total - Total / 2, Total),
                        {4'001'000, 4'001'000},
                        {Total, Total + 10, Total + 5}};
    M.NsPerRound = DriftingRounds(Factor, Wobble);
    M.CoreCyclesPerRound = std::vector<double>(12, Factor * 30);
    return M;
  };
  // The twin is 0.2 % slower, under a wobble of 1.5 % a round: not told apart from the fastest.
  const TBenchMeasurement Fast = Result("Vemrix_RUV_IA32_1", TPrecision::Double, 210, 1, 0);
  const TBenchMeasurement Twin = Result("Vemrix_RUV_IA32_2", TPrecision::Double, 212, 1.002, 0.015);
  const TBenchMeasurement Slow = Result("Vemrix_TOV_IA32_1", TPrecision::Double, 300, 1.5, 0.001);
  TBenchMeasurement Failed{TReportLine::Failure("Vemrix_MUN_IA32_2", TPrecision::Double, "C"), {}, {}};
  // A failed candidate still has twelve round values, all NaN. They must come out as null in the
  // records and must not reach the table as text.
  Failed.NsPerRound = std::vector<double>(12, NAN);
  // Faster than every Double entry, yet Fast must keep ratio 1 below: candidates are compared
  // within their own precision.
  const TBenchMeasurement Single = Result("Vemrix_RUV_IA32_1", TPrecision::Single, 180, 0.8, 0);
  TRoundsRecord Rounds;
  Rounds.CallsPerBatch = 4000;
  Rounds.Rounds = 12;
  // Deliberately out of order, since the median of 3.0e9 is the last entry and not the middle one.
  Rounds.ClockHz = {2.7e9, 3.3e9, 3.0e9};
  // Only the second share lies below 99 %, which gives the "1 of 2 runs" warning with 95.0 %.
  Rounds.ProcessorShares = {1.0, 0.95};
  Rounds.EndedBy = {{TPrecision::Double, TEndedBy::Separated}, {TPrecision::Single, TEndedBy::Repetitions}};
  // 2.5e9 is the counter's rate, which turns nanoseconds into counter cycles; 3 is the number of
  // repetitions, matching the three totals of each successful measurement.
  const TOutputDocument Results = BenchResults({Fast, Twin, Slow, Failed, Single}, 2.5e9, 3, &Rounds);
  const std::vector<TRecord>& Records = Results.Tables.at(0).Records;

  ASSERT_EQ(Records.size(), 5u);
  const TRecord& F = Records[0];
  EXPECT_EQ(F["score1"], 105);
  EXPECT_EQ(F["total"], 210) << "the first repetition's score, as the window measures it";
  EXPECT_EQ(F["totals"], TRecord::array({210, 220, 215}));
  EXPECT_EQ(F["samples"]["totals"], F["totals"]);
  EXPECT_EQ(F["samples"]["ns_per_call"].size(), 12u);
  EXPECT_EQ(F["min"], 210);
  EXPECT_EQ(F["median_total"], 215.0);
  EXPECT_EQ(F["max"], 220);
  EXPECT_DOUBLE_EQ(F["spread_percent"].get<double>(), 100.0 * 10 / 215) << "the range stays in the JSON";
  EXPECT_TRUE(F["total_ci"].is_null()) << "3 repetitions give no interval";
  // Rounds 10 × (1 + 0.02 r): quartiles at r = 2.75 and 8.25 of 0 to 11.
  EXPECT_NEAR(F["iqr_percent"].get<double>(), 100 * 1.1 / 11.1, 1e-9);
  EXPECT_DOUBLE_EQ(F["ns_per_call"].get<double>(), 11.1) << "the rounds' median";
  // At 2.5e9 counts a second one nanosecond is 2.5 cycles, so 11.1 ns gives 27.75.
  EXPECT_DOUBLE_EQ(F["cycles_per_call"].get<double>(), F["ns_per_call"].get<double>() * 2.5);
  // Comes from the core cycles of the rounds, 30 × factor 1, and does not depend on the counter's
  // rate.
  EXPECT_DOUBLE_EQ(F["core_cycles_per_call"].get<double>(), 30);
  // The fastest has nothing to be tested against, so its p value is null while its ratio is 1.
  EXPECT_TRUE(F["p_value_vs_fastest"].is_null());
  EXPECT_EQ(F["ratio_to_fastest"], 1.0);
  const TRecord& S = Records[2];
  // The wobble of 0.001 puts the single rounds at 1.4985 or 1.5015, which is why 0.002 is enough
  // tolerance.
  EXPECT_NEAR(S["ratio_to_fastest"].get<double>(), 1.5, 0.002);
  // The bounds are indexed next, so a null interval has to end the test here.
  ASSERT_TRUE(S["ratio_ci"].is_array());
  EXPECT_LT(S["ratio_ci"][0].get<double>(), S["ratio_to_fastest"].get<double>());
  EXPECT_GT(S["ratio_ci"][1].get<double>(), S["ratio_to_fastest"].get<double>());
  EXPECT_LT(S["p_value_vs_fastest"].get<double>(), 0.05);
  const TRecord& X = Records[3];
  EXPECT_EQ(X["failed"], true);
  // A failed candidate keeps these keys with null values; only its group flag is a plain false.
  for (const char* Key : {"score1", "total", "ns_per_call", "cycles_per_call", "ns_per_call_ci", "core_cycles_per_call",
                          "median_total", "ratio_to_fastest", "ratio_ci", "p_value_vs_fastest"})
    EXPECT_TRUE(X[Key].is_null()) << Key;
  EXPECT_EQ(X["fastest_group"], false);

  // The JSON's summary names exactly the candidates whose records say they are in the group.
  const TRecord& Summary = Results.JsonOnly["summary"];
  ASSERT_EQ(Summary.size(), 2u);
  for (const TRecord& Precision : Summary) {
    std::vector<std::string> Flagged;
    // Rebuilds the group from the records' own flags, within one precision.
    for (const TRecord& R : Records)
      if (R["precision"] == Precision["precision"] && R["fastest_group"] == true) Flagged.push_back(R["name"]);
    std::vector<std::string> Named = Precision["fastest_group"];
    // Only Named is sorted, because Flagged follows the record order, which is already
    // alphabetical for the candidates flagged here. Measurements given in another order would need
    // both sorted.
    std::sort(Named.begin(), Named.end());
    EXPECT_EQ(Named, Flagged);
  }
  EXPECT_EQ(Summary[0]["fastest_group"], TRecord::array({"Vemrix_RUV_IA32_1", "Vemrix_RUV_IA32_2"}));
  // True although the two leaders cannot be told apart: Slow stays outside their group.
  EXPECT_EQ(Summary[0]["separated"], true);
  EXPECT_EQ(Summary[0]["ended_by"], "separated");
  EXPECT_EQ(Summary[1]["ended_by"], "repetitions");
  const TRecord& Method = Results.JsonOnly["method"];
  EXPECT_EQ(Method["batch_size"], 4000);
  EXPECT_EQ(Method["rounds"], 12);
  EXPECT_EQ(Method["effective_clock_hz"], (TRecord{{"min", 2.7e9}, {"median", 3.0e9}, {"max", 3.3e9}}));

  ASSERT_GE(Results.Summary.size(), 2u);
  EXPECT_TRUE(Contains(Results.Summary[0],
                       "Double: fastest group Vemrix_RUV_IA32_1, Vemrix_RUV_IA32_2 (not told "
                       "apart over 12 paired rounds, p >= 0.05); next Vemrix_TOV_IA32_1, 1.50 ["))
      << Results.Summary[0];
  // The failed candidate counts among the 4 benchmarked.
  EXPECT_TRUE(Contains(Results.Summary[0], "4 benchmarked, 1 failed")) << Results.Summary[0];
  // Three repetitions gave no interval for the totals; the last summary line names the number that
  // does.
  EXPECT_TRUE(Contains(Results.Summary.back(), "--repetitions 6 gives one"));
  // The twin's ratio holds nothing that tells it from the fastest: the table says so.
  const std::string Table = RenderTable(Results);
  EXPECT_TRUE(Contains(Table, "~")) << Table;
  EXPECT_FALSE(Contains(Table, "nan")) << Table;
  // The text ends in a comma after spread_percent, so further columns must follow; the one-run
  // test ends its header in a line break instead.
  EXPECT_TRUE(Contains(RenderCsv(Results),
                       "precision,name,alignment_digit,score1,score2,total,ns_per_call,"
                       "cycles_per_call,ratio_to_fastest,failed,totals,min,median,max,spread_percent,"))
      << "the earlier columns first, in place";
  const TRecord Json = TRecord::parse(RenderJson(Results, {}));
  EXPECT_TRUE(Json.contains("summary") && Json.contains("method"));
  ASSERT_EQ(Results.Warnings.size(), 2u);
  EXPECT_TRUE(Contains(Results.Warnings[0],
                       "Double: the leaders Vemrix_RUV_IA32_1 and Vemrix_RUV_IA32_2 cannot be "
                       "ranked"))
      << Results.Warnings[0];
  EXPECT_TRUE(Contains(Results.Warnings[1], "1 of 2 runs kept less than 99 % of the processor (the least 95.0 %)"));
}

TEST_F(BenchCommandTest, OneRunIsTheWindowsMeasurementAndSaysItRanksNothing)
{
  // The pair after the line holds the best times of the two kernels: 4,001,000 ns twice over 2 ×
  // 4,001,000 calls is 1 ns per call.
  TBenchMeasurement Fast{
      TReportLine::Result("Vemrix_RUV_IA32_1", TPrecision::Double, "4", 100, 110, 210), {4'001'000, 4'001'000}, {210}};
  TBenchMeasurement Slow{
      TReportLine::Result("Vemrix_TOV_IA32_1", TPrecision::Double, "8", 150, 150, 300), {6'001'500, 6'001'500}, {300}};
  TBenchMeasurement Failed{TReportLine::Failure("Vemrix_MUN_IA32_2", TPrecision::Double, "C"), {}, {}};
  TBenchMeasurement Single{
      TReportLine::Result("Vemrix_RUV_IA32_1", TPrecision::Single, "0", 90, 90, 180), {8'002'000, 8'002'000}, {180}};
  // Without a rounds record the document falls back to the single measurement.
  const TOutputDocument Results = BenchResults({Fast, Slow, Failed, Single}, 2.5e9, 1);

  const std::vector<TRecord>& Records = Results.Tables.at(0).Records;
  ASSERT_EQ(Records.size(), 4u);
  const TRecord& F = Records[0];
  EXPECT_EQ(F["score1"], 100);
  EXPECT_EQ(F["total"], 210);
  EXPECT_DOUBLE_EQ(F["ns_per_call"].get<double>(), 1.0);
  EXPECT_DOUBLE_EQ(F["cycles_per_call"].get<double>(), 2.5);
  EXPECT_DOUBLE_EQ(F["ratio_to_fastest"].get<double>(), 1.0);
  // The ratio is taken from times, 1.5 ns to 1.0 ns; the totals 300 and 210 would give 1.43.
  EXPECT_DOUBLE_EQ(Records[1]["ratio_to_fastest"].get<double>(), 1.5);
  EXPECT_DOUBLE_EQ(Records[3]["ratio_to_fastest"].get<double>(), 1.0) << "against its own precision";
  const TRecord& X = Records[2];
  EXPECT_EQ(X["failed"], true);
  for (const char* Key : {"score1", "score2", "total", "ns_per_call", "cycles_per_call"})
    EXPECT_TRUE(X[Key].is_null()) << Key;

  // Compared as a whole, so an additional line or another order fails too.
  EXPECT_EQ(Results.Summary,
            (std::vector<std::string>{
                "Double: fastest Vemrix_RUV_IA32_1, total 210, 1.00 ns per call; 3 benchmarked, 1 failed",
                "Single: fastest Vemrix_RUV_IA32_1, total 180, 2.00 ns per call; 1 benchmarked, 0 failed",
                "One run: no ranking can be trusted from one run; --repetitions 3 or more ranks by paired rounds."}));
  // The explanation is wrapped for a terminal; it is looked for across its line breaks.
  std::string Table = RenderTable(Results);
  std::replace(Table.begin(), Table.end(), '\n', ' ');
  EXPECT_TRUE(Contains(Table, "Lower is faster"));
  EXPECT_TRUE(Contains(Table, "time-stamp counter")) << "the clock the cycles count";
  EXPECT_TRUE(Contains(Table, "2500.0 MHz"));
  // The line break right after "failed" proves that no column for repetitions is added.
  EXPECT_TRUE(Contains(RenderCsv(Results),
                       "precision,name,alignment_digit,score1,score2,total,ns_per_call,"
                       "cycles_per_call,ratio_to_fastest,failed\n"))
      << "today's columns and no others";
}

TEST(ValidateCommandTest, EachVerdictCarriesItsReasonAndTheSummaryCountsBoth)
{
  TReportLine Failed = TReportLine::Validation("Vemrix_MUN_IA32_2", TPrecision::Single, "C", false);
  // The reason has two parts, the sub-test and its message, which each output format lays out in
  // its own way.
  Failed.Reason = TFailureReason{"reference sweep", "X = (1, 2), Y = (3, 4): Phase q = 0.5 exceeds T = 0.0001"};
  const TOutputDocument Results =
      ValidationResults({TReportLine::Validation("Vemrix_RUV_Pas_1", TPrecision::Extended, "4", true), Failed});

  EXPECT_EQ(Results.Summary, std::vector<std::string>{"1 passed, 1 failed"});
  const nlohmann::json Document = nlohmann::json::parse(RenderJson(Results, {}));
  // A passed candidate has a null reason, a failed one an object with both parts.
  EXPECT_EQ(Document["results"], nlohmann::json::parse(R"([
      {"precision": "Extended", "name": "Vemrix_RUV_Pas_1", "alignment_digit": "4", "verdict": "Passed", "reason": null},
      {"precision": "Single", "name": "Vemrix_MUN_IA32_2", "alignment_digit": "C", "verdict": "Failed",
       "reason": {"subtest": "reference sweep", "message": "X = (1, 2), Y = (3, 4): Phase q = 0.5 exceeds T = 0.0001"}}
  ])"));
  // The nested reason is flattened into two dotted columns, even though the first record has none.
  EXPECT_TRUE(RenderCsv(Results).starts_with("precision,name,alignment_digit,verdict,reason.subtest,reason.message\n"));
  EXPECT_TRUE(Contains(RenderTable(Results), "Failed   reference sweep: X = (1, 2), Y = (3, 4)"));
}

// Starts from readings that give no warning and spoils one of them at a time, so each warning can
// be traced to its own reading.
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
  // The loop below relies on this: its count of exactly one warning holds only if the base gives
  // none.
  EXPECT_EQ(NoiseWarnings(Quiet), std::vector<std::string>{});

  struct TCase {
    const char* What;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*Spoil)(TNoiseReadings&);
    std::string Warning;
  };
  // Load is judged against half the allowed processors. 2.5 exceeds half of 4, and the unchanged
  // 1.0 exceeds half of 1, so either reading alone can set off the warning.
  const TCase Cases[] = {
      {"load above half the processors", [](TNoiseReadings& R) { R.LoadAverage = 2.5; },
       "load average over the last minute is 2.50 for 4 processors"},
      {"a process allowed one processor", [](TNoiseReadings& R) { R.AllowedProcessors = 1; },
       "is 1.00 for 1 processors"},
      {"a saving governor",
       [](TNoiseReadings& R) {
         // One governor of the two is fine, and only the other is named in the warning.
         R.Governors = {"performance", "powersave"};
       },
       "governor is 'powersave'"},
      {"boost", [](TNoiseReadings& R) { R.Boost = true; }, "boost (turbo) is on"},
      {"a busy sibling",
       [](TNoiseReadings& R) {
         R.Siblings = {{3, 0.8}};
       },
       "processor 3, which shares a core with the timing processor 2, was 80 % busy"},
      {"no pinning", [](TNoiseReadings& R) { R.Pinned = false; },
       "not pinned to one processor (4 allowed; --cpu N pins it)"},
  };
  for (const TCase& Case : Cases) {
    // A fresh copy each time, so that the changes of one case do not add up with the next.
    TNoiseReadings Readings = Quiet;
    Case.Spoil(Readings);
    const std::vector<std::string> Warnings = NoiseWarnings(Readings);
    // Exactly one shows that the change sets off no second warning, and it makes Warnings[0]
    // valid.
    ASSERT_EQ(Warnings.size(), 1u) << Case.What;
    EXPECT_TRUE(Contains(Warnings[0], Case.Warning)) << Warnings[0];
  }
  // Emptied optionals and lists stand for values that could not be read; an unknown reading must
  // not count as a bad one.
  TNoiseReadings Unknown = Quiet;
  Unknown.LoadAverage.reset();
  Unknown.Governors.clear();
  Unknown.Boost.reset();
  Unknown.Siblings.clear();
  EXPECT_EQ(NoiseWarnings(Unknown), std::vector<std::string>{}) << "what the machine does not say warns of nothing";
}

}  // namespace
