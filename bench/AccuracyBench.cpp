// How fast vemrix-cli accuracy measures, and how its work scales with its jobs. For each
// precision, its candidates and peers on all three input sets at 1, 2, 4 and 8 jobs, each
// measured three times: input pairs per second in all and per thread. The summary gives, per
// precision and job count, the rate per thread (min/median/max) and the speed-up of the medians
// over one job, against the goal of at least 0.8 × N. The same runs with the references taken
// from MPFR alone, at one job, measured in turn with the others, give the fast reference's gain
// per thread; on a machine that others share, the figures are only as good as the processors
// left idle, and the ratios of runs side by side the steadiest.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "accuracy/AccuracyRun.h"
#include "accuracy/AccuracySubjects.h"
#include "sysinfo/ProgramStart.h"

namespace {

// 64 blocks of inputs per set, 192 in all: so many that eight threads finish within a few
// per cent of each other.
constexpr std::size_t InputsPerSet = 16384;
constexpr int JobCounts[] = {1, 2, 4, 8};

// Inputs per second of every repetition, by precision and job count, and with MPFR alone.
std::map<std::pair<TPrecision, int>, std::vector<double>> Rates;
std::map<TPrecision, std::vector<double>> MpfrOnlyRates;

template <class P, TReferenceMethod Method>
void MeasureRun(benchmark::State& State)
{
  const std::vector<TAccuracySubject<P>> Subjects = AccuracySubjects<P>();
  const auto Jobs = static_cast<unsigned>(State.range(0));
  const TAccuracyRange Range{DefaultAccuracySeed, 0, InputsPerSet};
  double Seconds = 0;
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(RunAccuracy<P>(Subjects, AllInputSets, Range, Jobs, {}, Method));
    Seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  }
  const double Rate = static_cast<double>(State.iterations()) * InputsPerSet * std::size(AllInputSets) / Seconds;
  State.counters["inputs/s"] = Rate;
  State.counters["per_thread"] = Rate / Jobs;
  if (Method == TReferenceMethod::MpfrOnly) MpfrOnlyRates[PrecisionOf<P>].push_back(Rate);
  else Rates[{PrecisionOf<P>, static_cast<int>(Jobs)}].push_back(Rate);
}

template <class P>
void RegisterPrecision()
{
  const std::string Name = std::string("accuracy/") + PrecisionWord(PrecisionOf<P>);
  auto* Benchmark = benchmark::RegisterBenchmark(Name.c_str(), MeasureRun<P, TReferenceMethod::Wide>);
  for (int Jobs : JobCounts) Benchmark->Arg(Jobs);
  Benchmark->ArgName("jobs")->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark((Name + "/mpfr-only").c_str(), MeasureRun<P, TReferenceMethod::MpfrOnly>)
      ->Arg(1)
      ->ArgName("jobs")
      ->Iterations(1)
      ->Repetitions(3)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
}

double Median(std::vector<double> Values)
{
  std::sort(Values.begin(), Values.end());
  return Values[Values.size() / 2];
}

void PrintSummary()
{
  std::printf("\ninputs per second per thread (min / median / max of 3); speed-up of the medians over 1 job\n");
  bool Met = true;
  for (TPrecision Precision : AllPrecisions) {
    const auto One = Rates.find({Precision, 1});
    if (One == Rates.end()) continue;
    std::printf("\n%s\n", PrecisionWord(Precision));
    for (int Jobs : JobCounts) {
      const auto Found = Rates.find({Precision, Jobs});
      if (Found == Rates.end()) continue;
      const auto [Least, Most] = std::minmax_element(Found->second.begin(), Found->second.end());
      const double SpeedUp = Median(Found->second) / Median(One->second);
      Met = Met && SpeedUp >= 0.8 * Jobs;
      std::printf("  %d job%s %8.0f / %8.0f / %8.0f  speed-up %5.2f (%3.0f %% of %d)\n", Jobs, Jobs == 1 ? " " : "s",
                  *Least / Jobs, Median(Found->second) / Jobs, *Most / Jobs, SpeedUp, 100 * SpeedUp / Jobs, Jobs);
    }
    const auto Mpfr = MpfrOnlyRates.find(Precision);
    if (Mpfr == MpfrOnlyRates.end()) continue;
    const auto [Least, Most] = std::minmax_element(Mpfr->second.begin(), Mpfr->second.end());
    std::printf("  MPFR alone, 1 job %8.0f / %8.0f / %8.0f  fast reference %5.2fx its rate\n", *Least,
                Median(Mpfr->second), *Most, Median(One->second) / Median(Mpfr->second));
  }
  std::printf("\nspeed-up at least 0.8 x N up to 8 jobs -> %s\n", Met ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv)
{
  StartProgram();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterPrecision<long double>();
  RegisterPrecision<double>();
  RegisterPrecision<float>();
  benchmark::RunSpecifiedBenchmarks();
  PrintSummary();
  benchmark::Shutdown();
  return 0;
}
