#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ProcessRunner.h"
#include "TemporaryDirectory.h"
#include "accuracy/PolarSumReference.h"
#include "accuracy/UlpError.h"

namespace {

TProcessResult RunCli(const std::vector<std::string>& Arguments) { return RunProgram(VEMRIX_CLI_PATH, Arguments); }

// The CSV lines after the header, each split at its commas.
std::vector<std::vector<std::string>> CsvRows(const std::string& Csv)
{
  std::vector<std::vector<std::string>> Rows;
  std::istringstream Lines(Csv);
  std::string Line;
  std::getline(Lines, Line);
  while (std::getline(Lines, Line)) {
    std::vector<std::string> Fields;
    std::istringstream Cells(Line);
    for (std::string Cell; std::getline(Cells, Cell, ',');) Fields.push_back(Cell);
    if (Line.ends_with(',')) Fields.push_back("");
    Rows.push_back(Fields);
  }
  return Rows;
}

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
  cWorstXA
};

TEST(AccuracyCommandTest, BadArgumentsAreRefusedWithTheReasonAndExitCodeTwo)
{
  struct TCase {
    std::vector<std::string> Arguments;
    const char* Message;
  };
  const TCase Cases[] = {
      {{"Quadruple"}, "unknown precision 'Quadruple'"},
      {{"Double", "Vemrix_RUV_IA32_3"}, "no candidate or peer 'Vemrix_RUV_IA32_3' in Double"},
      {{"Single", "std::complex<double>"}, "no candidate or peer 'std::complex<double>' in Single"},
      {{"Extended", "SLEEF_u10"}, "no candidate or peer 'SLEEF_u10' in Extended"},
      {{"Double", "Vemrix_TOV_IA32_1", "more"}, "argument was not expected: more"},
      {{"--inputs", "0"}, "--inputs '0' is not a count"},
      {{"--inputs", "ten"}, "--inputs 'ten' is not a count"},
      {{"--inputs", "-5"}, "--inputs '-5' is not a count"},
      {{"--inputs", "10000001"}, "--inputs '10000001' is not a count"},
      {{"--inputs"}, "--inputs: 1 required"},
      {{"--seed", "1.5"}, "--seed '1.5' is not a whole number"},
      {{"--seed", "18446744073709551616"}, "is not a whole number"},
      {{"--set", "square"}, "unknown --set 'square'"},
      {{"--set"}, "--set: 1 required"},
      {{"--fast"}, "argument was not expected: --fast"},
      {{"--jobs", "0"}, "--jobs '0' is not a count from 1 to 1024"},
      {{"--jobs", "1025"}, "--jobs '1025' is not a count"},
      {{"--shard", "0/3"}, "--shard '0/3' is not K/N"},
      {{"--shard", "4/3"}, "--shard '4/3' is not K/N"},
      {{"--shard", "3"}, "--shard '3' is not K/N"},
      {{"--shard", "1/"}, "--shard '1/' is not K/N"},
      {{"--csv", "--json"}, "--csv and --json exclude each other"},
      {{"--merge", "a.csv", "--seed", "2"}, "--merge takes no --seed"},
      {{"Double", "--merge", "a.csv"}, "--merge takes no precision or name: 'Double'"},
      {{"--merge"}, "--merge: 1 required"},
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
  const TProcessResult Result = RunCli({"accuracy", "Single", "--inputs", "20", "--set", "data", "--csv"});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  const auto Rows = CsvRows(Result.Out);
  const std::vector<std::string> Peers = {"std::complex<float>", "SLEEF_u10", "SLEEF_u35", "SLEEF_f4_u10",
                                          "SLEEF_f4_u35"};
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
  const std::vector<std::string> Arguments = {"accuracy", "Double", "std::complex<double>", "--inputs", "50"};
  const TProcessResult Result = RunCli(Arguments);
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  for (const char* Text : {"50 inputs per set, seed 1.", "AmpMax", "PhaseMean", "Cancel", "Faults",
                           "Worst input (XA XP YA YP)", "peer      std::complex<double>      data", "sweep", "circle"})
    EXPECT_NE(Result.Out.find(Text), std::string::npos) << Text;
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
  const std::vector<std::string> Worst(Rows[0].begin() + cWorstXA, Rows[0].end());
  ASSERT_EQ(Worst.size(), 4u);

  std::vector<std::string> EvalArguments = {"eval", "Extended", "Vemrix_TOV_IA32_1"};
  EvalArguments.insert(EvalArguments.end(), Worst.begin(), Worst.end());
  const TProcessResult Eval = RunCli(EvalArguments);
  ASSERT_EQ(Eval.ExitCode, 0) << Eval.Err;
  // "Amplitude\t<decimal>\t<bits>\nPhase\t<decimal>\t<bits>\n"
  std::istringstream Lines(Eval.Out);
  std::string Label, Amplitude, Phase, Bits;
  Lines >> Label >> Amplitude >> Bits >> Label >> Phase >> Bits;

  auto Parse = [](const std::string& Text) { return std::strtold(Text.c_str(), nullptr); };
  const TPolarSumReference<long double> Reference =
      PolarSumReference<long double>({Parse(Worst[0]), Parse(Worst[1])}, {Parse(Worst[2]), Parse(Worst[3])});
  const double Largest = std::max(ErrorInUlps<long double>(Parse(Amplitude), Reference.Amplitude.get()),
                                  ErrorInUlps<long double>(Parse(Phase), Reference.Phase.get()));
  const double Reported = std::max(std::stod(Rows[0][cAmplitudeMax]), std::stod(Rows[0][cPhaseMax]));
  EXPECT_GT(Reported, 1e6) << "the sweep's large phases are reduced with a 66-bit π";
  EXPECT_NEAR(Largest, Reported, Reported * 1e-5);
}

TEST(AccuracyCommandTest, OneJobAndFourJobsPrintTheSame)
{
  for (const char* Form : {"--csv", "--json"}) {
    const TProcessResult OneJob = RunCli({"accuracy", "--inputs", "300", "--jobs", "1", Form});
    ASSERT_EQ(OneJob.ExitCode, 0) << OneJob.Err;
    EXPECT_NE(OneJob.Out.find("std::complex<float>"), std::string::npos);
    EXPECT_EQ(RunCli({"accuracy", "--inputs", "300", "--jobs", "4", Form}).Out, OneJob.Out) << Form;
  }
  const std::vector<std::string> Table = {"accuracy", "Extended", "--inputs", "300"};
  auto WithJobs = [&](const char* Jobs) {
    std::vector<std::string> Arguments = Table;
    Arguments.insert(Arguments.end(), {"--jobs", Jobs});
    return RunCli(Arguments).Out;
  };
  EXPECT_EQ(WithJobs("4"), WithJobs("1"));
}

// A folder for the shard files of one test, removed after it.
class TShardFolder {
 public:
  // Runs vemrix-cli accuracy with the arguments and keeps what it prints as the file Name.
  std::string Write(const std::string& Name, std::vector<std::string> Arguments) const
  {
    Arguments.insert(Arguments.begin(), "accuracy");
    const TProcessResult Result = RunCli(Arguments);
    EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
    const std::string File = (Path / Name).string();
    std::ofstream(File) << Result.Out;
    return File;
  }

 private:
  const TTemporaryDirectory Path{"shards"};
};

// All three precisions and sets, shards in both forms given out of order, in every output
// form: figures, means and worst inputs exactly those of the whole run.
TEST(AccuracyCommandTest, ShardsMergeIntoTheWholeRun)
{
  const TShardFolder Folder;
  const std::vector<std::string> Run = {"--inputs", "400", "--seed", "9"};
  auto With = [&](std::vector<std::string> More) {
    More.insert(More.begin(), Run.begin(), Run.end());
    return More;
  };
  const std::string First = Folder.Write("1.csv", With({"--shard", "1/3"}));
  const std::string Second = Folder.Write("2.json", With({"--shard", "2/3", "--json"}));
  const std::string Third = Folder.Write("3.csv", With({"--shard", "3/3", "--csv", "--jobs", "3"}));
  for (const char* Form : {"--table", "--csv", "--json"}) {
    std::vector<std::string> Whole = With({}), Merge = {"accuracy", "--merge", Third, First, Second};
    Whole.insert(Whole.begin(), "accuracy");
    if (Form != std::string("--table")) {
      Whole.push_back(Form);
      Merge.push_back(Form);
    }
    const TProcessResult Expected = RunCli(Whole), Merged = RunCli(Merge);
    ASSERT_EQ(Merged.ExitCode, 0) << Merged.Err;
    EXPECT_EQ(Merged.Out, Expected.Out) << Form;
  }
  EXPECT_NE(RunCli({"accuracy", "--merge", First, Second, Third}).Out.find("400 inputs per set, seed 9."),
            std::string::npos);
}

TEST(AccuracyCommandTest, ShardsOfDifferentRunsRefuseToMerge)
{
  const TShardFolder Folder;
  const std::vector<std::string> Run = {"Double", "--inputs", "300", "--set", "data"};
  auto Shard = [&](const std::string& Name, const char* Part, std::vector<std::string> More = {}) {
    More.insert(More.begin(), Run.begin(), Run.end());
    More.insert(More.end(), {"--shard", Part});
    return Folder.Write(Name, More);
  };
  const std::string First = Shard("1.csv", "1/3"), Second = Shard("2.csv", "2/3");
  struct TCase {
    std::vector<std::string> Files;
    std::string Message;
  };
  const TCase Cases[] = {
      {{First, Second, Shard("seed.csv", "3/3", {"--seed", "2"})}, "seed.csv' is of seed 2, '" + First + "' of seed 1"},
      {{First, Second, Shard("inputs.json", "3/3", {"--inputs", "301", "--json"})},
       "inputs.json' is of a run of 301 inputs per set, '" + First + "' of 300"},
      {{First, Second, Shard("set.csv", "3/3", {"--set", "circle"})},
       "set.csv' has Double Vemrix_RUV_Pas_1 on circle where '" + First + "' has Double Vemrix_RUV_Pas_1 on data"},
      {{First, Second, Shard("four.csv", "3/4")}, "four.csv' is one of 4 shards, '" + First + "' one of 3"},
      {{First, Second}, "shard 3/3 is missing"},
      {{First, Second, Second}, "'" + Second + "' and '" + Second + "' are both shard 2/3"},
      {{First, Folder.Write("whole.csv", {"Double", "--inputs", "300", "--set", "data", "--csv"})},
       "whole.csv': not a shard of vemrix-cli accuracy"},
      {{First, First + ".missing"}, "cannot open '" + First + ".missing'"},
  };
  for (const TCase& Case : Cases) {
    std::vector<std::string> Arguments = {"accuracy", "--merge"};
    Arguments.insert(Arguments.end(), Case.Files.begin(), Case.Files.end());
    const TProcessResult Result = RunCli(Arguments);
    EXPECT_EQ(Result.ExitCode, 1) << Case.Message;
    EXPECT_NE(Result.Err.find(Case.Message), std::string::npos) << Result.Err;
    EXPECT_EQ(Result.Out, "");
  }
}

}  // namespace
