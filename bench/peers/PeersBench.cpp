// Per-call time of every candidate and of the standard library's peer of each precision on the
// benchmark's data (X and Y record i = (i+1, i+1), i < 1000), then, per precision, the peer's
// time against the fastest candidate's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "accuracy/StdComplexPeers.h"
#include "numeric/FloatingPointControl.h"

namespace {

constexpr int Elements = 1000;

template <class P>
struct TBenchData {
  std::vector<TPolarOf<P>> X, Y, Z;
  TBenchData() : X(Elements), Y(Elements), Z(Elements)
  {
    for (int I = 0; I < Elements; ++I) X[I] = Y[I] = {static_cast<P>(I + 1), static_cast<P>(I + 1)};
  }
};

template <class P>
TBenchData<P>& BenchData()
{
  static TBenchData<P> Data;
  return Data;
}

// One iteration is one pass over the 1000 pairs; the counter shows the time per call.
template <class P>
void TimePasses(benchmark::State& State, TVemrixFuncOf<P> Func)
{
  TBenchData<P>& Data = BenchData<P>();
  for (auto _ : State) {
    for (int I = 0; I < Elements; ++I) Func(Data.X[I], Data.Y[I], Data.Z[I]);
    benchmark::ClobberMemory();
  }
  State.counters["per_call"] =
      benchmark::Counter(Elements, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

struct TEntry {
  std::string Precision;
  std::string Name;
  bool Peer;
};

// Benchmark name → what it times, and the least seconds per call each reached.
std::map<std::string, TEntry> Entries;
std::map<std::string, double> SecondsPerCall;

template <class P>
void RegisterPrecision()
{
  const std::string Word = PrecisionWord(TPrecisionTraits<P>::Precision);
  auto Register = [&](const std::string& Name, TVemrixFuncOf<P> Func, bool Peer) {
    const std::string Benchmark = Word + "/" + Name;
    Entries[Benchmark] = {Word, Name, Peer};
    benchmark::RegisterBenchmark(Benchmark.c_str(), [Func](benchmark::State& State) { TimePasses<P>(State, Func); });
  };
  for (const auto& Candidate : TPrecisionTraits<P>::Candidates()) Register(Candidate.Name, Candidate.Func, false);
  const TAccuracySubject<P> Peer = StdComplexPeer<P>();
  Register(Peer.Name, Peer.Func, true);
}

class TCollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& Runs) override
  {
    for (const Run& R : Runs) {
      if (R.run_type != Run::RT_Iteration || R.error_occurred || R.iterations == 0) continue;
      const double Seconds = R.real_accumulated_time / static_cast<double>(R.iterations) / Elements;
      auto [Place, New] = SecondsPerCall.emplace(R.benchmark_name(), Seconds);
      if (!New) Place->second = std::min(Place->second, Seconds);
    }
    ConsoleReporter::ReportRuns(Runs);
  }
};

void PrintRatios()
{
  std::printf("\n%-9s %-22s %10s   %-25s %10s %8s\n", "Precision", "Fastest candidate", "ns/call",
              "Peer", "ns/call", "Peer/x87");
  for (const char* Word : {"Extended", "Double", "Single"}) {
    const std::string* Fastest = nullptr;
    const std::string* Peer = nullptr;
    for (const auto& [Benchmark, Seconds] : SecondsPerCall) {
      const TEntry& Entry = Entries[Benchmark];
      if (Entry.Precision != Word) continue;
      if (Entry.Peer)
        Peer = &Benchmark;
      else if (!Fastest || Seconds < SecondsPerCall[*Fastest])
        Fastest = &Benchmark;
    }
    if (!Fastest || !Peer) continue;
    const double FastestNs = SecondsPerCall[*Fastest] * 1e9, PeerNs = SecondsPerCall[*Peer] * 1e9;
    std::printf("%-9s %-22s %10.1f   %-25s %10.1f %8.2f\n", Word, Entries[*Fastest].Name.c_str(),
                FastestNs, Entries[*Peer].Name.c_str(), PeerNs, PeerNs / FastestNs);
  }
}

}  // namespace

int main(int argc, char** argv)
{
  LoadStartControlWord();
  RegisterPrecision<long double>();
  RegisterPrecision<double>();
  RegisterPrecision<float>();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TCollectingReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  PrintRatios();
  benchmark::Shutdown();
  return 0;
}
