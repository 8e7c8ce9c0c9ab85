/*
 * Runs vemrix-cli as a child process and checks its accuracy and eval subcommands by exit code,
 * standard output and standard error. CSV output is cut into cells by CsvRows and indexed with
 * TColumn, JSON output is parsed, and eval's lines are looked up by label. Figures are checked
 * against PolarSumReference and ErrorInUlps computed in the test itself, or one run is compared
 * with another that must print the same. The merge and search tests first write shard files into a
 * TShardFolder and then pass their paths to a further run, so the folder object has to live until
 * the last run that reads them.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ProcessRunner.h"
#include "TemporaryDirectory.h"
#include "accuracy/PolarSumReference.h"
#include "accuracy/UlpError.h"

namespace {

// VEMRIX_CLI_PATH has to be a string literal, because ExpectReproducedByItsEval also joins it to a
// neighbouring literal at compile time.
TProcessResult RunCli(const std::vector<std::string>& Arguments) { return RunProgram(VEMRIX_CLI_PATH, Arguments); }

// The CSV lines after the header, each split at its commas.
std::vector<std::vector<std::string>> CsvRows(const std::string& Csv)
{
  std::vector<std::vector<std::string>> Rows;
  std::istringstream Lines(Csv);
  std::string Line;
  // Drops the header. The result is not tested, since empty output then gives no rows and the
  // callers' size checks fail.
  std::getline(Lines, Line);
  while (std::getline(Lines, Line)) {
    std::vector<std::string> Fields;
    std::istringstream Cells(Line);
    // A plain split with no notion of quoting: a comma inside a cell would shift the cells after
    // it and so the meaning of the TColumn indexes.
    for (std::string Cell; std::getline(Cells, Cell, ',');) Fields.push_back(Cell);
    // std::getline gives no cell for the nothing after a last comma: "a,b," yields a and b. The
    // empty third cell is added here so that the row keeps its full width.
    if (Line.ends_with(',')) Fields.push_back("");
    Rows.push_back(Fields);
  }
  return Rows;
}

// What a run measured, as it printed it: of a JSON document its results, without the
// machine's description, whose measured clock differs from run to run.
std::string Measured(const std::string& Out)
{
  // CSV and table text is compared whole, so a difference in the header or the heading counts too.
  if (!Out.starts_with("{")) return Out;
  // nlohmann::json sorts keys, so the order of keys within a result plays no part in the
  // comparison. The indent of 1 spreads the dump over lines, which makes a mismatch easier to
  // find.
  return nlohmann::json::parse(Out).at("results").dump(1);
}

// eval's lines by their label: what follows the first tab.
std::map<std::string, std::string> EvalLines(const std::string& Out)
{
  std::map<std::string, std::string> Lines;
  std::istringstream Stream(Out);
  for (std::string Line; std::getline(Stream, Line);) {
    const std::size_t Tab = Line.find('\t');
    // "Phase\t<decimal>\t<bits>" is stored under Phase as "<decimal>\t<bits>", so a caller wanting
    // the number alone still has to cut at the second tab. Lines without a tab are dropped, and a
    // repeated label keeps its last line.
    if (Tab != std::string::npos) Lines[Line.substr(0, Tab)] = Line.substr(Tab + 1);
  }
  return Lines;
}

// Cell positions in a row of accuracy's CSV; the order must follow the program's header, as
// nothing here looks columns up by name. cWorstXA is 14 and starts the four cells XA, XP, YA and
// YP, so a row holding a whole worst input has at least 18 cells. The CSV of a search is laid out
// differently and must not be read with these.
enum TColumn {
  cPrecision,
  cKind,
  cName,
  cSet,
  cInputs,
  cMeasured,
  cAmplitudeMax,
  cAmplitudeMean,
  cPhaseMax,
  cPhaseMean,
  cCancellations,
  cCancellationMax,
  cFaults,
  cWorstField,
  cWorstXA
};

// Each case is run behind the word accuracy and must exit with 2, name the reason and show the
// usage on standard error, and leave standard output empty.
TEST(AccuracyCommandTest, BadArgumentsAreRefusedWithTheReasonAndExitCodeTwo)
{
  struct TCase {
    std::vector<std::string> Arguments;
    const char* Message;
  };
  // Message is a fragment, not the whole text. Names are looked up within the precision given, so
  // std::complex<double> is refused in Single. The --merge cases naming a.csv expect the complaint
  // about the options, which therefore has to come before any about the file. In the --shard 1/3
  // case three shards would have to share two climbs.
  const TCase Cases[] = {
      {{"Quadruple"}, "unknown precision 'Quadruple'"},
      {{"Double", "Vemrix_RUV_IA32_3"}, "no candidate or peer 'Vemrix_RUV_IA32_3' in Double"},
      {{"Single", "std::complex<double>"}, "no candidate or peer 'std::complex<double>' in Single"},
      {{"Extended", "SLEEF_u10"}, "no candidate or peer 'SLEEF_u10' in Extended"},
      {{"Double", "Vemrix_TOV_IA32_1", "more"}, "argument was not expected: more"},
      {{"--inputs"}, "--inputs: 1 required"},
      {{"--set"}, "--set: 1 required"},
      {{"--fast"}, "argument was not expected: --fast"},
      {{"--merge", "a.csv", "--seed", "2"}, "--merge takes no --seed: the shards say what was run"},
      {{"--set", "hard", "--merge", "a.csv"}, "--merge takes no --set"},
      {{"Double", "--merge", "a.csv"}, "--merge takes no precision or name: 'Double'"},
      {{"--merge"}, "--merge: 1 required"},
      {{"--climbs", "3"}, "--climbs, --steps, --time-limit and --from go with --search"},
      {{"--search", "--inputs", "5"}, "--search takes no --inputs"},
      {{"--search", "--stats"}, "--search takes no --stats"},
      {{"--search", "--climbs", "0"}, "--climbs: Value 0 not in range"},
      {{"--search", "--steps", "many"}, "--steps: 'many' is not a whole number in decimal digits"},
      {{"--search", "--time-limit", "-1"}, "--time-limit: Value -1 not in range"},
      {{"--search", "--climbs", "2", "--shard", "1/3"}, "makes more shards than the search has climbs"},
      {{"--search", "--merge", "a.csv", "--steps", "4"}, "--merge takes no --steps"},
      {{"--from", "a.csv"}, "--climbs, --steps, --time-limit and --from go with --search"},
      {{"--search", "--merge", "a.csv", "--from", "b.csv"}, "--merge takes no --from"},
      {{"--search", "--from", "/nonexistent/run.csv"}, "--from cannot open '/nonexistent/run.csv': no such file"},
      {{"--search", "--from"}, "--from: 1 required"},
  };
  for (const TCase& Case : Cases) {
    std::vector<std::string> Arguments = {"accuracy"};
    Arguments.insert(Arguments.end(), Case.Arguments.begin(), Case.Arguments.end());
    const TProcessResult Result = RunCli(Arguments);
    EXPECT_EQ(Result.ExitCode, 2) << Case.Message;
    EXPECT_NE(Result.Err.find(Case.Message), std::string::npos) << Result.Err;
    EXPECT_NE(Result.Err.find("Usage: vemrix-cli accuracy"), std::string::npos) << Result.Err;
    EXPECT_EQ(Result.Out, "");
  }
}

TEST(AccuracyCommandTest, OnePrecisionListsItsCandidatesThenItsPeers)
{
  // With one set there is one row per routine: 12 candidates and 5 peers make 17 rows.
  const TProcessResult Result = RunCli({"accuracy", "Single", "--inputs", "20", "--set", "data", "--csv"});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  const auto Rows = CsvRows(Result.Out);
  const std::vector<std::string> Peers = {"std::complex<float>", "SLEEF_u10", "SLEEF_u35", "SLEEF_f4_u10",
                                          "SLEEF_f4_u35"};
  // An assertion that ends the test, because the loops below index rows up to 16 without a further
  // check. Adding a routine to Single means changing the 12 or Peers.
  ASSERT_EQ(Rows.size(), 12 + Peers.size());
  EXPECT_EQ(Rows.front()[cName], "Vemrix_RUV_Pas_1");
  for (std::size_t I = 0; I < 12; ++I) EXPECT_EQ(Rows[I][cKind], "candidate");
  for (std::size_t I = 0; I < Peers.size(); ++I) {
    EXPECT_EQ(Rows[12 + I][cKind], "peer");
    EXPECT_EQ(Rows[12 + I][cName], Peers[I]);
  }
  for (const auto& Row : Rows) {
    EXPECT_EQ(Row[cPrecision], "Single");
    EXPECT_EQ(Row[cSet], "data");
    EXPECT_EQ(Row[cInputs], "20");
  }
}

TEST(AccuracyCommandTest, TheTableShowsEveryColumnAndTheSameSeedTheSameFigures)
{
  // Neither a seed nor a set is given, so the heading must show the default seed 1 and the rows
  // must include the sets data, sweep and circle.
  const std::vector<std::string> Arguments = {"accuracy", "Double", "std::complex<double>", "--inputs", "50"};
  const TProcessResult Result = RunCli(Arguments);
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  for (const char* Text : {"50 inputs per set, seed 1.", "AmpMax", "PhaseMean", "Cancel", "Faults",
                           "Worst input (XA XP YA YP)", "peer      std::complex<double>      data", "sweep", "circle"})
    EXPECT_NE(Result.Out.find(Text), std::string::npos) << Text;
  // The whole text must repeat byte for byte, so the table may hold nothing that varies between
  // runs, such as a time taken.
  EXPECT_EQ(RunCli(Arguments).Out, Result.Out);
  std::vector<std::string> OtherSeed = Arguments;
  OtherSeed.insert(OtherSeed.end(), {"--seed", "2"});
  EXPECT_NE(RunCli(OtherSeed).Out, Result.Out);
}

// The worst input, given to vemrix-cli eval as printed, reproduces the row's largest error.
TEST(AccuracyCommandTest, EvalReproducesTheWorstInput)
{
  const TProcessResult Accuracy =
      RunCli({"accuracy", "Extended", "Vemrix_TOV_IA32_1", "--inputs", "300", "--set", "sweep", "--csv"});
  ASSERT_EQ(Accuracy.ExitCode, 0) << Accuracy.Err;
  const auto Rows = CsvRows(Accuracy.Out);
  ASSERT_EQ(Rows.size(), 1u);
  // The iterators built next reach to cell 18, one past the fourth input, and would run past the
  // end of a shorter row.
  ASSERT_GE(Rows[0].size(), cWorstXA + 4u);
  const std::vector<std::string> Worst(Rows[0].begin() + cWorstXA, Rows[0].begin() + cWorstXA + 4);

  std::vector<std::string> EvalArguments = {"eval", "Extended", "Vemrix_TOV_IA32_1"};
  // The inputs are handed on as the text that was printed. Passing them through a double here
  // could lose digits of an Extended value, and eval would then work on another input.
  EvalArguments.insert(EvalArguments.end(), Worst.begin(), Worst.end());
  const TProcessResult Eval = RunCli(EvalArguments);
  ASSERT_EQ(Eval.ExitCode, 0) << Eval.Err;
  // "Amplitude\t<decimal>\t<bits>\nPhase\t<decimal>\t<bits>\n"
  std::istringstream Lines(Eval.Out);
  std::string Label, Amplitude, Phase, Bits;
  // Extraction stops at tabs and newlines alike, so six words cover the first two lines. Label and
  // Bits are overwritten and not used; the code relies on Amplitude and Phase being printed first,
  // in that order.
  Lines >> Label >> Amplitude >> Bits >> Label >> Phase >> Bits;

  // strtold keeps the full width of long double, which std::stod would round to double.
  auto Parse = [](const std::string& Text) { return std::strtold(Text.c_str(), nullptr); };
  const TPolarSumReference<long double> Reference =
      PolarSumReference<long double>({Parse(Worst[0]), Parse(Worst[1])}, {Parse(Worst[2]), Parse(Worst[3])});
  const double Largest = std::max(ErrorInUlps<long double>(Parse(Amplitude), Reference.Amplitude.get()),
                                  ErrorInUlps<long double>(Parse(Phase), Reference.Phase.get()));
  // A row carries one worst input but two maxima, so the input belongs to the larger of the two.
  const double Reported = std::max(std::stod(Rows[0][cAmplitudeMax]), std::stod(Rows[0][cPhaseMax]));
  EXPECT_GT(Reported, 1e6) << "the sweep's large phases are reduced with a 66-bit π";
  // The window is relative because the CSV shows rounded figures: a reported error of 2000000 ULP
  // may differ by 20 from the one computed here.
  EXPECT_NEAR(Largest, Reported, Reported * 1e-5);
  // eval's own errors say as much without a program of the user's.
  const std::map<std::string, std::string> Printed = EvalLines(Eval.Out);
  const double AmplitudeError = std::stod(Printed.at("Amplitude error")),
               PhaseError = std::stod(Printed.at("Phase error"));
  EXPECT_NEAR(std::max(AmplitudeError, PhaseError), Reported, Reported * 1e-5);
  // The row names the field whose error that is.
  EXPECT_EQ(Rows[0][cWorstField], PhaseError > AmplitudeError ? "phase" : "amplitude");
}

// eval's correctly rounded sum and errors are the reference's and ErrorInUlps's for what it
// printed, for candidates and for every kind of peer.
template <class P>
void ExpectEvalAgreesWithTheReference(const char* Precision, const char* Name)
{
  // The helper is called for several routines, and a failure would otherwise not say which one.
  // Its ASSERT returns from the helper alone, so the remaining routines are still tried.
  SCOPED_TRACE(std::string(Precision) + " " + Name);
  // All four are sums of a few powers of two and so exact even in float. Reading them adds no
  // rounding, and the program and the reference start from the same values in any precision.
  const char* const Inputs[] = {"1.25", "0.5", "3.5", "-2.75"};
  const TProcessResult Eval = RunCli({"eval", Precision, Name, Inputs[0], Inputs[1], Inputs[2], Inputs[3]});
  ASSERT_EQ(Eval.ExitCode, 0) << Eval.Err;
  const std::map<std::string, std::string> Printed = EvalLines(Eval.Out);
  // Takes the decimal between the label and the bits: from "Phase\t0.5\t<bits>" it gets 0.5.
  // Without a second tab the whole rest is used, as for a find that returns npos. A label that
  // eval did not print makes at() throw, which fails the test.
  auto Value = [&](const char* Label) {
    const std::string& Text = Printed.at(Label);
    return static_cast<P>(std::strtold(Text.substr(0, Text.find('\t')).c_str(), nullptr));
  };
  auto Input = [&](int I) { return static_cast<P>(std::strtold(Inputs[I], nullptr)); };
  const TPolarSumReference<P> Reference = PolarSumReference<P>({Input(0), Input(1)}, {Input(2), Input(3)});
  // Compared for equality, with no tolerance: the printed decimal must have enough digits to give
  // back the same value of type P.
  EXPECT_EQ(Value("Correctly rounded amplitude"), Reference.Rounded.Amplitude);
  EXPECT_EQ(Value("Correctly rounded phase"), Reference.Rounded.Phase);
  const double AmplitudeError = ErrorInUlps<P>(Value("Amplitude"), Reference.Amplitude.get());
  const double PhaseError = ErrorInUlps<P>(Value("Phase"), Reference.Phase.get());
  // The relative part allows for the digits eval prints. The 1e-12 keeps the window open when the
  // error is 0, where the relative part would be 0 as well.
  EXPECT_NEAR(std::stod(Printed.at("Amplitude error")), AmplitudeError, 1e-5 * AmplitudeError + 1e-12);
  EXPECT_NEAR(std::stod(Printed.at("Phase error")), PhaseError, 1e-5 * PhaseError + 1e-12);
}

TEST(AccuracyCommandTest, EvalGivesTheCorrectlyRoundedSumAndTheErrorsOfCandidatesAndPeers)
{
  // The type has to match the precision's name, which nothing checks: with double for Single the
  // reference would be rounded to the wrong type and the errors counted in ULPs of the wrong size.
  ExpectEvalAgreesWithTheReference<long double>("Extended", "Vemrix_MUN_IA32_1");
  ExpectEvalAgreesWithTheReference<long double>("Extended", "std::complex<long double>");
  ExpectEvalAgreesWithTheReference<double>("Double", "Vemrix_RUV_Pas_2");
  ExpectEvalAgreesWithTheReference<double>("Double", "SLEEF_d2_u35");
  ExpectEvalAgreesWithTheReference<float>("Single", "std::complex<float>");
  ExpectEvalAgreesWithTheReference<float>("Single", "SLEEF_u10");
}

TEST(AccuracyCommandTest, OneJobAndFourJobsPrintTheSame)
{
  for (const char* Form : {"--csv", "--json"}) {
    // No precision is named, so the run takes in more than one of them and gives the jobs work
    // from different types to share.
    const TProcessResult OneJob = RunCli({"accuracy", "--inputs", "300", "--jobs", "1", Form});
    ASSERT_EQ(OneJob.ExitCode, 0) << OneJob.Err;
    // Shows that the run did produce rows of Single, so that the comparison below is not between
    // two outputs with nothing in them.
    EXPECT_NE(OneJob.Out.find("std::complex<float>"), std::string::npos);
    EXPECT_EQ(Measured(RunCli({"accuracy", "--inputs", "300", "--jobs", "4", Form}).Out), Measured(OneJob.Out)) << Form;
  }
  const std::vector<std::string> Table = {"accuracy", "Extended", "--inputs", "300"};
  // The table is compared whole, without Measured: it must not mention the number of jobs.
  auto WithJobs = [&](const char* Jobs) {
    std::vector<std::string> Arguments = Table;
    Arguments.insert(Arguments.end(), {"--jobs", Jobs});
    return RunCli(Arguments).Out;
  };
  EXPECT_EQ(WithJobs("4"), WithJobs("1"));
}

// Each form names the same fields: JSON results by key, CSV by its header; repeated --set
// adds sets; --out puts what standard output would get into the file.
TEST(AccuracyCommandTest, EveryOutputFormAndTheFileItGoesTo)
{
  // The sets are given as circle, then data, so that results in the order data, circle show that
  // the order of the options does not count. The two spellings, with a space and with an equals
  // sign, are both tried.
  const std::vector<std::string> Run = {"accuracy", "Single", "Vemrix_TOV_IA32_1", "--inputs", "40",
                                        "--set",    "circle", "--set=data"};
  auto With = [&](std::vector<std::string> More) {
    More.insert(More.begin(), Run.begin(), Run.end());
    return RunCli(More);
  };
  const TProcessResult Json = With({"--format", "JSON"}), Csv = With({"--format=csv"}), Table = With({});
  for (const TProcessResult* Result : {&Json, &Csv, &Table}) ASSERT_EQ(Result->ExitCode, 0) << Result->Err;

  // ordered_json keeps the keys as the document has them. Plain json would sort them, and the
  // comparison with the CSV header below, which is one of order too, would fail.
  const nlohmann::ordered_json Document = nlohmann::ordered_json::parse(Json.Out);
  EXPECT_EQ(Document.at("program"), "vemrix-cli");
  for (const char* Key : {"file_tag", "processor", "os"})
    EXPECT_TRUE(Document.at("machine").at(Key).is_string()) << Key;
  EXPECT_TRUE(Document.at("warnings").is_array());
  const nlohmann::ordered_json& Results = Document.at("results");
  ASSERT_EQ(Results.size(), 2u);
  EXPECT_EQ(Results[0].at("set"), "data") << "sets in their usual order";
  EXPECT_EQ(Results[1].at("set"), "circle");
  std::vector<std::string> Keys;
  for (const auto& [Key, Value] : Results[0].items()) Keys.push_back(Key);
  const std::string Header = Csv.Out.substr(0, Csv.Out.find('\n'));
  std::string JoinedKeys;
  for (const std::string& Key : Keys) JoinedKeys += (JoinedKeys.empty() ? "" : ",") + Key;
  EXPECT_EQ(Header, JoinedKeys);
  EXPECT_NE(Header.find(",worst_field,"), std::string::npos);
  EXPECT_EQ(CsvRows(Csv.Out).size(), 2u);

  // The process id keeps test processes running at the same time from writing to one another's
  // file.
  const std::string File = std::filesystem::temp_directory_path() / ("vemrix-accuracy-" + std::to_string(::getpid()));
  // Both passes write to the same File, so the second also shows that the earlier text is replaced
  // and not added to.
  for (const TProcessResult* Expected : {&Table, &Csv}) {
    const TProcessResult ToFile = With({"--out", File, Expected == &Csv ? "--csv" : "--format=table"});
    EXPECT_EQ(ToFile.ExitCode, 0) << ToFile.Err;
    EXPECT_EQ(ToFile.Out, Table.Out) << "the table stays on standard output";
    std::ifstream Stream(File);
    std::stringstream Written;
    Written << Stream.rdbuf();
    EXPECT_EQ(Written.str(), Expected->Out);
  }
  std::filesystem::remove(File);

  struct TCase {
    std::vector<std::string> More;
    int ExitCode;
    std::string Message;
  };
  // The two exit codes differ in kind: 2 for arguments that make no sense, 1 for a run that was
  // asked for properly but could not write its file.
  const TCase Refused[] = {
      {{"--format", "xml"}, 2, "--format"},
      {{"--out", "/nonexistent-folder/accuracy.txt"}, 1, "/nonexistent-folder/accuracy.txt"},
  };
  for (const TCase& Case : Refused) {
    const TProcessResult Result = With(Case.More);
    EXPECT_EQ(Result.ExitCode, Case.ExitCode) << Case.Message;
    EXPECT_NE(Result.Err.find(Case.Message), std::string::npos) << Result.Err;
  }
}

// A folder for the shard files of one test, removed after it.
class TShardFolder {
 public:
  // Runs vemrix-cli accuracy with the arguments and keeps what it prints as the file Name.
  std::string Write(const std::string& Name, std::vector<std::string> Arguments) const
  {
    // Callers leave the subcommand out; one that passes it as well would have it twice.
    Arguments.insert(Arguments.begin(), "accuracy");
    const TProcessResult Result = RunCli(Arguments);
    // ASSERT_EQ cannot be used in a function that returns a value. After a failure the file is
    // still written, with whatever was printed, and the test goes on to fail on it.
    EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
    const std::string File = PathOf(Name);
    // The unnamed stream is closed at the end of this statement, so the file is complete before a
    // later vemrix-cli process opens it.
    std::ofstream(File) << Result.Out;
    return File;
  }
  // Makes a path and no file. An empty Name gives the folder itself, which the last test passes as
  // something that is not a shard.
  std::string PathOf(const std::string& Name) const { return (Path / Name).string(); }

 private:
  const TTemporaryDirectory Path{"shards"};
};

// All three precisions and sets, shards in both forms given out of order, in every output
// form: figures, means and worst inputs exactly those of the whole run.
// The sweep's equal phases give phases exact to the bit, whose errors only MPFR decides; the
// circle's random fields almost never need it.
TEST(AccuracyCommandTest, TheShareOfInputsWhoseReferenceNeededMpfrIsReported)
{
  const std::vector<std::string> Run = {"accuracy", "Single", "Vemrix_TOV_IA32_1", "--inputs", "400", "--set", "sweep",
                                        "--set",    "circle"};
  std::vector<std::string> AsJson = Run, WithStats = Run;
  AsJson.push_back("--json");
  WithStats.push_back("--stats");
  const TProcessResult Json = RunCli(AsJson), Table = RunCli(WithStats);
  ASSERT_EQ(Json.ExitCode, 0) << Json.Err;
  ASSERT_EQ(Table.ExitCode, 0) << Table.Err;
  const nlohmann::json References = nlohmann::json::parse(Json.Out).at("reference");
  ASSERT_EQ(References.size(), 2u);
  for (const nlohmann::json& Use : References) {
    SCOPED_TRACE(Use.dump());
    EXPECT_EQ(Use.at("precision"), "Single");
    EXPECT_EQ(Use.at("inputs"), 400);
    // The three counts are nested: inputs rounded by MPFR are among those that used it whole, and
    // those among the inputs that used it at all.
    EXPECT_LE(Use.at("rounded_by_mpfr").get<int>(), Use.at("used_whole_mpfr").get<int>());
    EXPECT_LE(Use.at("used_whole_mpfr").get<int>(), Use.at("used_mpfr").get<int>());
    // The share is of the set's own 400 inputs: 100 that used MPFR would give 0.25.
    EXPECT_DOUBLE_EQ(Use.at("mpfr_share").get<double>(), Use.at("used_mpfr").get<double>() / 400);
  }
  EXPECT_EQ(References[0].at("set"), "sweep");
  // The sweep must need MPFR at least once, while the circle has to stay below 20 of 400, which is
  // 5 %.
  EXPECT_GT(References[0].at("used_mpfr").get<int>(), 0);
  EXPECT_LT(References[1].at("used_mpfr").get<int>(), 20);
  EXPECT_NE(Table.Out.find("Reference: inputs whose correctly rounded sum needed MPFR"), std::string::npos);
  EXPECT_NE(Table.Out.find("Single   circle        400 inputs"), std::string::npos) << Table.Out;
}

TEST(AccuracyCommandTest, ShardsMergeIntoTheWholeRun)
{
  const TShardFolder Folder;
  // 400 does not divide by 3, so the shards cannot all have the same number of a set's inputs, and
  // a merge that gave their means equal weight would not match. Seed 9 is not the default.
  const std::vector<std::string> Run = {"--inputs", "400", "--seed", "9"};
  auto With = [&](std::vector<std::string> More) {
    More.insert(More.begin(), Run.begin(), Run.end());
    return More;
  };
  const std::string First = Folder.Write("1.csv", With({"--shard", "1/3"}));
  const std::string Second = Folder.Write("2.json", With({"--shard", "2/3", "--json"}));
  // Shards may be made with different numbers of jobs and in different forms; neither is part of
  // what they must agree on.
  const std::string Third = Folder.Write("3.csv", With({"--shard", "3/3", "--csv", "--jobs", "3"}));
  for (const char* Form : {"--table", "--csv", "--json"}) {
    std::vector<std::string> Whole = With({}), Merge = {"accuracy", "--merge", Third, First, Second};
    Whole.insert(Whole.begin(), "accuracy");
    // The comparison needs a std::string, as two char pointers would be compared by address. The
    // table is what the program prints unasked, so --table is not passed.
    if (Form != std::string("--table")) {
      Whole.push_back(Form);
      Merge.push_back(Form);
    }
    const TProcessResult Expected = RunCli(Whole), Merged = RunCli(Merge);
    ASSERT_EQ(Merged.ExitCode, 0) << Merged.Err;
    EXPECT_EQ(Measured(Merged.Out), Measured(Expected.Out)) << Form;
  }
  // The merging run is given neither inputs nor seed, so the 400 and the 9 in the heading can come
  // from nowhere but the shards.
  EXPECT_NE(RunCli({"accuracy", "--merge", First, Second, Third}).Out.find("400 inputs per set, seed 9."),
            std::string::npos);
}

// Runs a finding's eval command line in a POSIX shell, as a user would paste it, and checks
// that it gives the finding's error in its field to the last bit, and its input.
void ExpectReproducedByItsEval(const nlohmann::json& Finding)
{
  // The 16 used below is the length of "vemrix-cli eval ", which is cut off so that the binary
  // under test is run and not one found on the PATH. The assertion on the prefix has to come
  // first.
  const std::string Eval = Finding.at("eval").get<std::string>();
  ASSERT_TRUE(Eval.starts_with("vemrix-cli eval ")) << Eval;
  // A real shell is needed because of names such as std::complex<double>: without the quotes that
  // the finding prints, < and > would be taken as redirections.
  const TProcessResult Reproduced =
      RunProgram("/bin/bash", {"-c", VEMRIX_CLI_PATH " eval --format csv " + Eval.substr(16)});
  ASSERT_EQ(Reproduced.ExitCode, 0) << Eval << Reproduced.Err;
  std::istringstream Lines(Reproduced.Out);
  std::string Header, Values;
  std::getline(Lines, Header);
  std::getline(Lines, Values);
  std::map<std::string, std::string> Columns;
  std::istringstream Keys(Header), Cells(Values);
  // Walks the header and the values side by side and stops at the shorter, so a missing value
  // shows up as a key that Columns.at does not find.
  for (std::string Key, Cell; std::getline(Keys, Key, ',') && std::getline(Cells, Cell, ',');) Columns[Key] = Cell;
  // A finding whose field is phase is looked up under phase_error_ulp.
  const std::string Key = Finding.at("field").get<std::string>() + "_error_ulp";
  // Equality of doubles is meant: both programs' decimals must read back as the same value, so
  // neither may be printed with fewer digits than that takes.
  EXPECT_EQ(std::stod(Columns.at(Key)), Finding.at("error_ulp").get<double>()) << Eval;
  EXPECT_EQ(Columns.at("xp"), Finding.at("xp")) << Eval;
}

// Every finding of a small search in each precision, through the command line it prints: the
// same error to the last bit, peers' names quoted for the shell included.
TEST(AccuracyCommandTest, EachSearchFindingIsReproducedByItsEvalCommand)
{
  const TProcessResult Search = RunCli({"accuracy", "--search", "--climbs", "2", "--steps", "20", "--json"});
  ASSERT_EQ(Search.ExitCode, 0) << Search.Err;
  const nlohmann::json Findings = nlohmann::json::parse(Search.Out).at("results");
  // Keeps the loop from passing on an empty or short list.
  ASSERT_GT(Findings.size(), 70u);
  for (const nlohmann::json& Finding : Findings) ExpectReproducedByItsEval(Finding);
}

// Two shards, one in each form, given in either order: the findings of the whole search; the
// same seed and plan give the same findings on any number of jobs.
TEST(AccuracyCommandTest, SearchShardsMergeIntoTheWholeSearch)
{
  const TShardFolder Folder;
  // Five climbs over two shards, so the shards are of unequal size.
  const std::vector<std::string> Run = {"--search", "Single", "--climbs", "5", "--steps", "40", "--seed", "4"};
  auto With = [&](std::vector<std::string> More) {
    More.insert(More.begin(), Run.begin(), Run.end());
    return More;
  };
  const std::string First = Folder.Write("1.csv", With({"--shard", "1/2", "--jobs", "3"}));
  const std::string Second = Folder.Write("2.json", With({"--shard", "2/2", "--json"}));
  // The whole search runs on one job while the first shard used three, which puts independence
  // from the number of jobs into the same comparison.
  std::vector<std::string> Whole = With({"--csv", "--jobs", "1"});
  Whole.insert(Whole.begin(), "accuracy");
  const TProcessResult Expected = RunCli(Whole);
  ASSERT_EQ(Expected.ExitCode, 0) << Expected.Err;
  for (const auto& Files : {std::vector{First, Second}, std::vector{Second, First}}) {
    // --merge stands last because the file names appended next are its values.
    std::vector<std::string> Merge = {"accuracy", "--search", "--csv", "--merge"};
    Merge.insert(Merge.end(), Files.begin(), Files.end());
    const TProcessResult Merged = RunCli(Merge);
    ASSERT_EQ(Merged.ExitCode, 0) << Merged.Err;
    EXPECT_EQ(Merged.Out, Expected.Out);
  }
  // Each kind of shard merges only as its own kind.
  const TProcessResult Accuracy = RunCli({"accuracy", "--merge", First, Second});
  EXPECT_NE(Accuracy.Err.find("not a shard of vemrix-cli accuracy (written"), std::string::npos) << Accuracy.Err;
  // A complete shard, 1/1, of the other kind, so that its kind is the one thing to refuse. This
  // Measured is a path and hides the function of that name.
  const std::string Measured = Folder.Write("m.csv", {"Single", "--inputs", "10", "--shard", "1/1"});
  const TProcessResult Search = RunCli({"accuracy", "--search", "--merge", Measured});
  EXPECT_NE(Search.Err.find("not a shard of vemrix-cli accuracy --search"), std::string::npos) << Search.Err;
}

// A run's worst input is worse than what a tiny search finds from random starts; searched from
// the run's file, the finding is at least as bad, reproduced by its eval command, and the
// search's shards, which say what they started from, merge into it, but not with the shards of
// a search from another file.
TEST(AccuracyCommandTest, ASearchFromARunsWorstInputsFindsAtLeastTheirErrorsAndItsShardsMerge)
{
  const TShardFolder Folder;
  const std::vector<std::string> Routine = {"Double", "Vemrix_RUV_Pas_1"};
  auto With = [&](std::vector<std::string> More) {
    More.insert(More.begin(), Routine.begin(), Routine.end());
    return More;
  };
  // A shard's figures are exact.
  const std::string Run = Folder.Write("run.csv", With({"--inputs", "20000", "--set", "circle", "--shard", "1/1"}));
  // Not a shard but ordinary CSV, so --from is tried with both.
  const std::string Other = Folder.Write("other.csv", With({"--inputs", "500", "--set", "hard", "--csv"}));
  std::ifstream RunFile(Run);
  // The extra parentheses around the first iterator keep this from being read as the declaration
  // of a function.
  const std::string RunText((std::istreambuf_iterator<char>(RunFile)), std::istreambuf_iterator<char>());
  const std::vector<std::string> Row = CsvRows(RunText).at(0);
  const std::string WorstField = Row[cWorstField];
  // The maximum of the field the worst input belongs to; the other column's maximum may come from
  // a different input.
  const double RecordedError = std::stod(Row[WorstField == "phase" ? cPhaseMax : cAmplitudeMax]);

  const std::vector<std::string> Tiny = {"accuracy", "--search", "Double", "Vemrix_RUV_Pas_1", "--set",
                                         "circle",   "--climbs", "1",      "--steps",          "5"};
  auto SearchWith = [&](std::vector<std::string> More) {
    More.insert(More.begin(), Tiny.begin(), Tiny.end());
    return More;
  };
  // Of the random starts, the worst; its CSV's fields 3 and 4 are the field and the error.
  const TProcessResult Random = RunCli(SearchWith({"--csv"}));
  ASSERT_EQ(Random.ExitCode, 0) << Random.Err;
  // Without this, the later check would prove little, since a random start might have reached the
  // recorded error by itself.
  for (const auto& Finding : CsvRows(Random.Out))
    if (Finding.at(3) == WorstField) EXPECT_LT(std::stod(Finding.at(4)), RecordedError);
  const TProcessResult Search = RunCli(SearchWith({"--from", Run, "--json"}));
  ASSERT_EQ(Search.ExitCode, 0) << Search.Err;
  const nlohmann::json Document = nlohmann::json::parse(Search.Out);
  // Stays null if no finding has the wanted field, and at() below then throws.
  nlohmann::json From;
  for (const nlohmann::json& Finding : Document.at("results"))
    if (Finding.at("field") == WorstField) From = Finding;
  EXPECT_GE(From.at("error_ulp").get<double>(), RecordedError);
  // One file with one matching row adds one climb that starts from a recorded input.
  EXPECT_EQ(From.at("from_climbs"), 1);
  ExpectReproducedByItsEval(From);

  const TProcessResult Expected = RunCli(SearchWith({"--from", Run, Other, "--csv"}));
  ASSERT_EQ(Expected.ExitCode, 0) << Expected.Err;
  auto Shard = [&](const std::string& Name, const char* Part, std::vector<std::string> From) {
    // Leaves out the leading accuracy, which Folder.Write puts in. --from comes last because it
    // takes all the names that follow it.
    std::vector<std::string> Arguments(Tiny.begin() + 1, Tiny.end());
    Arguments.insert(Arguments.end(), {"--shard", Part, "--from"});
    Arguments.insert(Arguments.end(), From.begin(), From.end());
    return Folder.Write(Name, Arguments);
  };
  // Three climbs, the first two from the files' inputs: the files' order is no matter.
  const std::string First = Shard("1.csv", "1/2", {Run, Other}), Second = Shard("2.csv", "2/2", {Other, Run});
  const TProcessResult Merged = RunCli({"accuracy", "--search", "--csv", "--merge", Second, First});
  ASSERT_EQ(Merged.ExitCode, 0) << Merged.Err;
  EXPECT_EQ(Merged.Out, Expected.Out);
  // A valid shard by itself: one random climb and one from Run are enough for two shards. The
  // fault appears when it meets First, which started from two files, hence exit code 1 and not 2.
  const std::string OnlyRun = Shard("2-run.csv", "2/2", {Run});
  const TProcessResult Refused = RunCli({"accuracy", "--search", "--merge", First, OnlyRun});
  EXPECT_EQ(Refused.ExitCode, 1);
  EXPECT_NE(Refused.Err.find("start from different recorded inputs (--from)"), std::string::npos) << Refused.Err;

  // A routine the precision does not have is a usage error.
  const std::string Unknown = Folder.PathOf("unknown.csv");
  std::string Edited = RunText;
  std::ofstream(Unknown) << Edited.replace(Edited.find(",Vemrix_RUV_Pas_1,"), 18, ",Vemrix_RUV_Pas_9,");
  const TProcessResult Usage = RunCli(SearchWith({"--from", Unknown}));
  EXPECT_EQ(Usage.ExitCode, 2);
  EXPECT_NE(Usage.Err.find("--from '" + Unknown + "': line 2: no candidate or peer 'Vemrix_RUV_Pas_9' in Double"),
            std::string::npos)
      << Usage.Err;
  // Nor may the search's output replace the run it starts from.
  const TProcessResult Replacing = RunCli(SearchWith({"--from", Run, "--out", Run}));
  EXPECT_EQ(Replacing.ExitCode, 2) << Replacing.Err;
  std::ifstream Kept(Run);
  // The exit code alone would not show whether the file was emptied before the refusal, so its
  // bytes are compared with those read at the start.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(Kept), std::istreambuf_iterator<char>()), RunText);
}

TEST(AccuracyCommandTest, ShardsOfDifferentRunsRefuseToMerge)
{
  const TShardFolder Folder;
  const std::vector<std::string> Run = {"Double", "--inputs", "300", "--set", "data"};
  auto Shard = [&](const std::string& Name, const char* Part, std::vector<std::string> More = {}) {
    // More goes after Run's options, so a case can override one of them: with --inputs 300
    // followed by --inputs 301 the later value counts. --set is different, as it adds.
    More.insert(More.begin(), Run.begin(), Run.end());
    More.insert(More.end(), {"--shard", Part});
    return Folder.Write(Name, More);
  };
  const std::string First = Shard("1.csv", "1/3"), Second = Shard("2.csv", "2/3");
  const std::string Large = Folder.PathOf("large.csv");
  std::ofstream(Large) << "precision,kind";
  // 16 << 20 is 16777216 bytes, so the file is a single byte over the limit. It begins as a
  // shard's header does, and the size is what must be reported.
  std::filesystem::resize_file(Large, (std::size_t{16} << 20) + 1);
  struct TCase {
    std::vector<std::string> Files;
    std::string Message;
  };
  // The shards are produced while this table is built. First leads in each case and is the file
  // the others are measured against in the messages. One set of Double gives 17 rows, so a second
  // makes 34. With Second given twice, the duplicate is reported and not the absent 3/3. Reading
  // /dev/zero would never reach an end, so it has to be refused by its type before it is read.
  const TCase Cases[] = {
      {{First, Second, Shard("seed.csv", "3/3", {"--seed", "2"})}, "seed.csv' is of seed 2, '" + First + "' of seed 1"},
      {{First, Second, Shard("inputs.json", "3/3", {"--inputs", "301", "--json"})},
       "inputs.json' is of a run of 301 inputs per set, '" + First + "' of 300"},
      // A further --set adds its set to the run's.
      {{First, Second, Shard("set.csv", "3/3", {"--set", "circle"})}, "set.csv' has 34 rows, '" + First + "' 17"},
      {{First, Second, Shard("four.csv", "3/4")}, "four.csv' is one of 4 shards, '" + First + "' one of 3"},
      {{First, Second}, "shard 3/3 is missing"},
      {{First, Second, Second}, "'" + Second + "' and '" + Second + "' are both shard 2/3"},
      {{First, Folder.Write("whole.csv", {"Double", "--inputs", "300", "--set", "data", "--csv"})},
       "whole.csv': not a shard of vemrix-cli accuracy"},
      {{First, First + ".missing"}, "cannot open '" + First + ".missing'"},
      // Read only while a regular file of a shard's size: nothing else can hold one.
      {{First, Folder.PathOf("")}, "Cannot read file \"" + Folder.PathOf("") + "\": Is a directory"},
      {{First, "/dev/zero"}, "Cannot read file \"/dev/zero\": Not a regular file"},
      {{First, Large}, "Cannot read file \"" + Large + "\": Larger than 16 MiB"},
  };
  for (const TCase& Case : Cases) {
    std::vector<std::string> Arguments = {"accuracy", "--merge"};
    Arguments.insert(Arguments.end(), Case.Files.begin(), Case.Files.end());
    const TProcessResult Result = RunCli(Arguments);
    // The command line is well formed and the files are at fault, hence 1. Standard output stays
    // empty, so no partly merged result can be taken for a whole one.
    EXPECT_EQ(Result.ExitCode, 1) << Case.Message;
    EXPECT_NE(Result.Err.find(Case.Message), std::string::npos) << Result.Err;
    EXPECT_EQ(Result.Out, "");
  }
}

}  // namespace
