#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ProcessRunner.h"
#include "accuracy/PolarSumReference.h"
#include "accuracy/UlpError.h"

namespace {

TProcessResult RunCli(const std::vector<std::string>& Arguments)
{
  return RunProgram(VEMRIX_CLI_PATH, Arguments);
}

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

enum TColumn { cPrecision, cKind, cName, cSet, cInputs, cMeasured, cAmplitudeMax, cAmplitudeMean,
               cPhaseMax, cPhaseMean, cCancellations, cCancellationMax, cFaults, cWorstXA };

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
                           "Worst input (XA XP YA YP)", "peer      std::complex<double>      data",
                           "sweep", "circle"})
    EXPECT_NE(Result.Out.find(Text), std::string::npos) << Text;
  EXPECT_EQ(RunCli(Arguments).Out, Result.Out);
  std::vector<std::string> OtherSeed = Arguments;
  OtherSeed.insert(OtherSeed.end(), {"--seed", "2"});
  EXPECT_NE(RunCli(OtherSeed).Out, Result.Out);
}

// The worst input, given to vemrix-cli eval as printed, reproduces the row's largest error.
TEST(AccuracyCommandTest, EvalReproducesTheWorstInput)
{
  const TProcessResult Accuracy = RunCli({"accuracy", "Extended", "Vemrix_TOV_IA32_1", "--inputs", "300",
                                          "--set", "sweep", "--csv"});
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

}  // namespace
