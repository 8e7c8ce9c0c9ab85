// How much the timing kernel adds to what it measures. Per call, on the benchmark data sets:
//   harness   the kernel's loop with an empty routine: its own cost;
//   floor     the x87 work no candidate can avoid: two FSINCOS, one FPATAN, one FSQRT;
//   floorcall the same work as a routine called through the kernel's loop, so that the
//             difference to the floor is what the loop adds to real work, which the
//             processor partly overlaps with the loop's own instructions;
//   each candidate through the kernel's very loop (TimedPasses, the same machine code).
// The summary gives every candidate's time as a multiple of the floor and the harness
// overhead as a share of the fastest candidate of its precision; the goal is below 1 %.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "benchmark/BenchData.h"
#include "benchmark/TimingKernel.h"
#include "numeric/CandidateRegistry.h"
#include "numeric/FloatingPointControl.h"

namespace {

enum class TKind { Harness, Floor, FloorCall, Candidate };

struct TMeasurement {
  TKind Kind;
  TPrecision Precision;
  int DataSet;
  std::string Candidate;
  double SecondsPerCall = 0;
};

// Registered benchmarks by name; the reporter fills in the times.
std::map<std::string, TMeasurement> Measurements;

template <class TPolar>
[[gnu::noinline]] void EmptyRoutine(const TPolar&, const TPolar&, TPolar&) {}

// The four instructions on the values of the records, plus only the loads that feed them and
// the pops that leave the register stack empty again.
template <class TPolar>
[[gnu::always_inline]] inline void X87FloorOfOneCall(const TPolar& X, const TPolar& Y)
{
#define VEMRIX_FLOOR(Load)                                                                   \
  asm volatile(Load " %0\n\t"      /* xp                         */                         \
               "fsincos\n\t"       /* cx : sx                    */                         \
               Load " %1\n\t"      /* yp : cx : sx               */                         \
               "fsincos\n\t"       /* cy : sy : cx : sx          */                         \
               Load " %2\n\t"      /* ya : cy : sy : cx : sx     */                         \
               Load " %3\n\t"      /* xa : ya : cy : sy : cx : sx */                        \
               "fpatan\n\t"        /* atan2(ya, xa) : cy : sy : cx : sx */                  \
               Load " %3\n\t"      /* xa : atan : cy : sy : cx : sx */                      \
               "fsqrt\n\t"         /* sqrt xa : atan : cy : sy : cx : sx */                 \
               "fstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)\n\t"                             \
               "fstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)"                                 \
               :                                                                             \
               : "m"(X.Phase), "m"(Y.Phase), "m"(Y.Amplitude), "m"(X.Amplitude)              \
               : "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)")
  if constexpr (sizeof(TPolar) == 32)
    VEMRIX_FLOOR("fldt");
  else if constexpr (sizeof(TPolar) == 16)
    VEMRIX_FLOOR("fldl");
  else
    VEMRIX_FLOOR("flds");
#undef VEMRIX_FLOOR
}

template <class TPolar>
[[gnu::noinline]] void X87FloorRoutine(const TPolar& X, const TPolar& Y, TPolar&)
{
  X87FloorOfOneCall(X, Y);
}

template <class TPolar>
[[gnu::noinline, gnu::no_sanitize("alignment")]] void X87FloorPass(const TBenchOperands<TPolar>& Data)
{
  for (int i = 0; i < BenchElements; ++i)
    X87FloorOfOneCall(*reinterpret_cast<const TPolar*>(Data.X.RecordAddress(i)),
                      *reinterpret_cast<const TPolar*>(Data.Y.RecordAddress(i)));
}

void CountCalls(benchmark::State& State)
{
  State.counters["per_call"] = benchmark::Counter(
      BenchElements, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <class TPolar, class TWork>
void Register(const TMeasurement& What, TWork Work)
{
  static const char* const SetNames[] = {"", "set1", "set2"};
  static const char* const KindNames[] = {"harness", "floor", "floorcall"};
  const std::string Name = (What.Kind == TKind::Candidate ? What.Candidate
                                                          : KindNames[static_cast<int>(What.Kind)]) +
                           "/" + PrecisionWord(What.Precision) + "/" + SetNames[What.DataSet];
  Measurements[Name] = What;
  benchmark::RegisterBenchmark(Name.c_str(), [Work, DataSet = What.DataSet](benchmark::State& State) {
    const TBenchOperands<TPolar> Data = BenchOperands<TPolar>(DataSet);
    for (auto _ : State) Work(Data);
    CountCalls(State);
  })->MinTime(0.2)->Repetitions(3)->ReportAggregatesOnly(true);
}

template <class TPolar, class TFunc>
void RegisterPrecision(TPrecision Precision, std::span<const TCandidate<TFunc>> Candidates)
{
  for (int DataSet : {1, 2}) {
    Register<TPolar>({TKind::Harness, Precision, DataSet, ""}, [](const TBenchOperands<TPolar>& Data) {
      TimedPasses<TPolar>(EmptyRoutine<TPolar>, Data, 1);
    });
    Register<TPolar>({TKind::Floor, Precision, DataSet, ""},
                     [](const TBenchOperands<TPolar>& Data) { X87FloorPass(Data); });
    Register<TPolar>({TKind::FloorCall, Precision, DataSet, ""}, [](const TBenchOperands<TPolar>& Data) {
      TimedPasses<TPolar>(X87FloorRoutine<TPolar>, Data, 1);
    });
    for (const TCandidate<TFunc>& Candidate : Candidates) {
      const TVemrixFunc<TPolar> Func = Candidate.Func;
      Register<TPolar>({TKind::Candidate, Precision, DataSet, Candidate.Name},
                       [Func](const TBenchOperands<TPolar>& Data) { TimedPasses(Func, Data, 1); });
    }
  }
}

// The console output as usual, and the median time per call of every benchmark kept.
class TCollectingReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& Runs) override
  {
    for (const Run& Result : Runs) {
      if (Result.aggregate_name != "median") continue;
      const auto Found = Measurements.find(Result.run_name.function_name);
      const auto Counter = Result.counters.find("per_call");
      if (Found != Measurements.end() && Counter != Result.counters.end())
        Found->second.SecondsPerCall = Counter->second.value;
    }
    ConsoleReporter::ReportRuns(Runs);
  }
};

const TMeasurement* Find(TKind Kind, TPrecision Precision, int DataSet)
{
  for (const auto& [Name, What] : Measurements)
    if (What.Kind == Kind && What.Precision == Precision && What.DataSet == DataSet) return &What;
  return nullptr;
}

void PrintSummary()
{
  std::printf("\nper call, median of 3 (ns); candidate / floor; harness / fastest candidate\n");
  double WorstShare = 0;
  for (TPrecision Precision : {TPrecision::Extended, TPrecision::Double, TPrecision::Single}) {
    for (int DataSet : {1, 2}) {
      const TMeasurement* Harness = Find(TKind::Harness, Precision, DataSet);
      const TMeasurement* Floor = Find(TKind::Floor, Precision, DataSet);
      const TMeasurement* FloorCall = Find(TKind::FloorCall, Precision, DataSet);
      if (Harness == nullptr || Floor == nullptr || FloorCall == nullptr || Floor->SecondsPerCall == 0) continue;
      std::printf("\n%s, data set %d: harness %.2f ns, floor %.2f ns, floor called through the loop %.2f ns"
                  " (+%.2f ns)\n",
                  PrecisionWord(Precision), DataSet, Harness->SecondsPerCall * 1e9, Floor->SecondsPerCall * 1e9,
                  FloorCall->SecondsPerCall * 1e9, (FloorCall->SecondsPerCall - Floor->SecondsPerCall) * 1e9);
      const TMeasurement* Fastest = nullptr;
      for (const auto& [Name, What] : Measurements) {
        if (What.Kind != TKind::Candidate || What.Precision != Precision || What.DataSet != DataSet) continue;
        if (What.SecondsPerCall == 0) continue;
        std::printf("  %-20s %8.2f ns  %5.2f x floor\n", What.Candidate.c_str(), What.SecondsPerCall * 1e9,
                    What.SecondsPerCall / Floor->SecondsPerCall);
        if (Fastest == nullptr || What.SecondsPerCall < Fastest->SecondsPerCall) Fastest = &What;
      }
      if (Fastest == nullptr) continue;
      const double Share = Harness->SecondsPerCall / Fastest->SecondsPerCall;
      WorstShare = std::max(WorstShare, Share);
      std::printf("  harness = %.2f %% of the fastest, %s\n", Share * 100, Fastest->Candidate.c_str());
    }
  }
  std::printf("\nlargest harness share: %.2f %% (goal: below 1 %%) -> %s\n", WorstShare * 100,
              WorstShare < 0.01 ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv)
{
  LoadStartControlWord();
  InitBenchData();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterPrecision<TPolarComplexE>(TPrecision::Extended, ExtendedCandidates());
  RegisterPrecision<TPolarComplexD>(TPrecision::Double, DoubleCandidates());
  RegisterPrecision<TPolarComplexS>(TPrecision::Single, SingleCandidates());
  TCollectingReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  PrintSummary();
  benchmark::Shutdown();
  ReleaseBenchData();
  return 0;
}
