// Whether two independent measurements of the same candidates agree, on this machine as it is
// now: the goals of vemrix-cli bench's paired rounds. Two parts, each over several pairs:
//   estimators: two runs of the paired rounds in this process, the rounds' value of a candidate
//     taken at a low quantile and at the median of its batches, to choose the estimator by how
//     well each repeats;
//   invocations: two runs of `vemrix-cli bench --format json` one after the other.
// Per pair and candidate: how far the two ratios to the fastest and the two core cycles per
// call differ, in %, and whether the fastest groups are the same; min / median / max over all,
// the load average before and after, and the verdict of each goal.
//
//   rounds_agreement --cli build/src/cli/vemrix-cli --filter 'MUN_IA32_[234]|...' [--pairs 5]
//                    [--seconds 20] [--skip-estimators] [--skip-invocations]
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "benchmark/BenchData.h"
#include "benchmark/FieldRanking.h"
#include "benchmark/InterleavedRounds.h"
#include "candidates/CandidateRegistry.h"
#include "numeric/FloatingPointControl.h"
#include "platform/PerformanceCounter.h"
#include "stats/SampleSummary.h"

namespace {

constexpr double RatioGoalPercent = 1;
constexpr double CyclesGoalPercent = 2;

struct TSettings {
  std::string Cli;
  std::string Filter;
  int Pairs = 5;
  double Seconds = 20;
  bool Estimators = true;
  bool Invocations = true;
};

// What one measurement says of each candidate, by name.
struct TMeasured {
  std::map<std::string, double> Ratio, CoreCycles;
  std::set<std::string> FastestGroup;
};

double DifferencePercent(double A, double B) { return 100 * std::fabs(A / B - 1); }

std::string LoadAverage()
{
  std::ifstream File("/proc/loadavg");
  std::string One, Five, Fifteen;
  File >> One >> Five >> Fifteen;
  return One + " " + Five + " " + Fifteen;
}

void PrintSpread(const char* What, const std::vector<double>& Values, double Goal)
{
  if (Values.empty()) return;
  const double Max = *std::max_element(Values.begin(), Values.end());
  const double Within = std::count_if(Values.begin(), Values.end(), [&](double V) { return V <= Goal; });
  std::printf("  %-34s min %.2f  median %.2f  max %.2f %%;  %.0f of %zu within %.0f %%: %s\n", What,
              *std::min_element(Values.begin(), Values.end()), Median(Values), Max, Within, Values.size(), Goal,
              Max <= Goal ? "met" : "NOT met");
}

// The pairs' differences over the candidates both name, and how often the groups agree.
void Judge(const char* Title, const std::vector<std::pair<TMeasured, TMeasured>>& Pairs)
{
  std::vector<double> Ratios, Cycles;
  int SameGroup = 0;
  for (const auto& [A, B] : Pairs) {
    for (const auto& [Name, Ratio] : A.Ratio)
      if (B.Ratio.contains(Name)) Ratios.push_back(DifferencePercent(Ratio, B.Ratio.at(Name)));
    for (const auto& [Name, Value] : A.CoreCycles)
      if (B.CoreCycles.contains(Name)) Cycles.push_back(DifferencePercent(Value, B.CoreCycles.at(Name)));
    SameGroup += A.FastestGroup == B.FastestGroup;
  }
  std::printf("%s, %zu pairs:\n", Title, Pairs.size());
  PrintSpread("ratio to the fastest differs by", Ratios, RatioGoalPercent);
  PrintSpread("core cycles per call differ by", Cycles, CyclesGoalPercent);
  const bool GroupsMet = SameGroup * 5 >= int(Pairs.size()) * 4;
  std::printf("  the same fastest group in %d of %zu pairs: %s\n", SameGroup, Pairs.size(),
              GroupsMet ? "met" : "NOT met");
  for (size_t I = 0; I < Pairs.size(); ++I) {
    std::string Groups;
    for (const TMeasured* M : {&Pairs[I].first, &Pairs[I].second}) {
      std::string Names;
      for (const std::string& Name : M->FastestGroup) Names += (Names.empty() ? "" : ", ") + Name;
      Groups += (Groups.empty() ? "" : "  |  ") + Names;
    }
    std::printf("    pair %zu: %s\n", I + 1, Groups.c_str());
  }
}

std::vector<TFieldCandidate> Chosen(const std::string& Filter, std::vector<std::string>& Names)
{
  std::vector<TFieldCandidate> Field;
  const std::regex Pattern(Filter);
  const auto List = Candidates<TPrecision::Double>();
  for (int Index = 0; Index < int(List.size()); ++Index)
    if (std::regex_search(List[Index].Name, Pattern)) {
      Field.push_back({TPrecision::Double, Index});
      Names.push_back(List[Index].Name);
    }
  return Field;
}

// Rounds in this process for Seconds, judged as vemrix-cli judges them, at each quantile.
std::map<double, TMeasured> MeasureInProcess(const TSettings& Settings, const std::vector<double>& Quantiles)
{
  std::vector<std::string> Names;
  const std::vector<TFieldCandidate> Field = Chosen(Settings.Filter, Names);
  TCandidateBatches Instruments(Field);
  TInterleavedRounds Rounds(Field.size(), {}, Instruments, std::random_device{}());
  const int64_t Start = ReadPerformanceCounter();
  while (ReadPerformanceCounter() - Start < int64_t(Settings.Seconds * 1e9)) Rounds.MeasureRound();

  std::map<double, TMeasured> ByQuantile;
  for (const double Quantile : Quantiles) {
    std::vector<std::vector<double>> Values(Field.size()), Cycles(Field.size());
    for (size_t C = 0; C < Field.size(); ++C)
      for (const TRound& Round : Rounds.Rounds()) Values[C].push_back(Rounds.RoundValue(Round, C, Quantile));
    const TPrecisionRanking Ranking = RankByPrecision(Field, Values).at(0);
    TMeasured& Measured = ByQuantile[Quantile];
    for (size_t C = 0; C < Field.size(); ++C) {
      Measured.Ratio[Names[C]] = Ranking.Comparison.Candidates[C].RatioToFastest;
      // Core cycles at the median only: the estimator of the cycles is the program's.
      Measured.CoreCycles[Names[C]] = Median(Rounds.CoreCyclesPerCall(C));
    }
    for (const size_t Member : Ranking.Comparison.FastestGroup) Measured.FastestGroup.insert(Names[Member]);
  }
  return ByQuantile;
}

// One run of vemrix-cli bench over the candidates; nothing when it fails.
std::optional<TMeasured> Invoke(const TSettings& Settings)
{
  const std::string Command = "'" + Settings.Cli + "' bench Double --filter '" + Settings.Filter +
                              "' --repetitions 2 --time-limit " + std::to_string(Settings.Seconds) +
                              " --format json 2>/dev/null";
  std::FILE* Pipe = popen(Command.c_str(), "r");
  if (!Pipe) return std::nullopt;
  std::string Text;
  char Buffer[4096];
  for (size_t Count; (Count = std::fread(Buffer, 1, sizeof Buffer, Pipe)) > 0;) Text.append(Buffer, Count);
  if (pclose(Pipe) != 0) return std::nullopt;
  const nlohmann::json Document = nlohmann::json::parse(Text, nullptr, false);
  if (Document.is_discarded()) return std::nullopt;
  TMeasured Measured;
  for (const nlohmann::json& Result : Document["results"]) {
    if (Result["failed"] == true) continue;
    Measured.Ratio[Result["name"]] = Result["ratio_to_fastest"].get<double>();
    Measured.CoreCycles[Result["name"]] = Result["core_cycles_per_call"].get<double>();
    if (Result["fastest_group"] == true) Measured.FastestGroup.insert(Result["name"].get<std::string>());
  }
  return Measured;
}

bool ReadSettings(int argc, char** argv, TSettings& Settings)
{
  for (int I = 1; I < argc; ++I) {
    const std::string Argument = argv[I];
    const bool HasValue = I + 1 < argc;
    if (Argument == "--cli" && HasValue) Settings.Cli = argv[++I];
    else if (Argument == "--filter" && HasValue) Settings.Filter = argv[++I];
    else if (Argument == "--pairs" && HasValue) Settings.Pairs = std::stoi(argv[++I]);
    else if (Argument == "--seconds" && HasValue) Settings.Seconds = std::stod(argv[++I]);
    else if (Argument == "--skip-estimators") Settings.Estimators = false;
    else if (Argument == "--skip-invocations") Settings.Invocations = false;
    else return false;
  }
  return !Settings.Filter.empty() && (Settings.Cli.size() || !Settings.Invocations) && Settings.Pairs > 0;
}

}  // namespace

int main(int argc, char** argv)
{
  LoadStartControlWord();
  TSettings Settings;
  if (!ReadSettings(argc, argv, Settings)) {
    std::fprintf(stderr,
                 "usage: %s --filter REGEX (Double candidates) [--cli PATH-TO-vemrix-cli] [--pairs N] "
                 "[--seconds S] [--skip-estimators] [--skip-invocations]\n",
                 argv[0]);
    return 2;
  }
  InitBenchData();
  std::printf("load average before: %s\n", LoadAverage().c_str());
  if (Settings.Estimators) {
    const std::vector<double> Quantiles = {0.1, 0.5};
    std::map<double, std::vector<std::pair<TMeasured, TMeasured>>> Pairs;
    for (int Pair = 0; Pair < Settings.Pairs; ++Pair) {
      std::map<double, TMeasured> A = MeasureInProcess(Settings, Quantiles);
      std::map<double, TMeasured> B = MeasureInProcess(Settings, Quantiles);
      for (const double Q : Quantiles) Pairs[Q].emplace_back(A[Q], B[Q]);
    }
    for (const double Q : Quantiles)
      Judge(("in this process, batches at quantile " + std::to_string(Q).substr(0, 3)).c_str(), Pairs[Q]);
    std::printf("load average: %s\n", LoadAverage().c_str());
  }
  if (Settings.Invocations) {
    std::vector<std::pair<TMeasured, TMeasured>> Pairs;
    std::vector<double> Loads;
    for (int Pair = 0; Pair < Settings.Pairs; ++Pair) {
      const std::optional<TMeasured> A = Invoke(Settings);
      Loads.push_back(std::stod(LoadAverage()));
      const std::optional<TMeasured> B = Invoke(Settings);
      Loads.push_back(std::stod(LoadAverage()));
      if (!A || !B) {
        std::fprintf(stderr, "vemrix-cli bench failed\n");
        return 1;
      }
      Pairs.emplace_back(*A, *B);
    }
    Judge("vemrix-cli bench, two invocations", Pairs);
    std::printf("load average after: %s; 1-minute load after each invocation min %.1f, median %.1f, max %.1f\n",
                LoadAverage().c_str(), *std::min_element(Loads.begin(), Loads.end()), Median(Loads),
                *std::max_element(Loads.begin(), Loads.end()));
  }
  ReleaseBenchData();
  return 0;
}
