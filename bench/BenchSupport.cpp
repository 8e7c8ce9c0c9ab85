#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "benchmark/BenchData.h"
#include "sysinfo/ProgramStart.h"

namespace {

struct TBenchEntry {
  TBenchKind Kind;
  TPrecision Precision;
  int DataSet;
  std::string Name;
  std::vector<double> SecondsPerCall;  // one per repetition
  std::vector<double> MedianOnly;      // when only the aggregates were reported
};

// Registered benchmarks in order of registration, and their index by benchmark name.
std::vector<TBenchEntry> Entries;
std::map<std::string, std::size_t> EntryOfBenchmark;

const char* KindWord(TBenchKind Kind)
{
  switch (Kind) {
    case TBenchKind::EmptyRoutine: return "empty";
    case TBenchKind::Candidate: return "candidate";
    case TBenchKind::Inline: return "inline";
    case TBenchKind::Peer: return "peer";
  }
  return "?";
}

// One iteration is one pass over the BenchElements records; the counter gives seconds per call.
template <class P, class TWork>
void Register(TBenchKind Kind, int DataSet, const std::string& Name, TWork Work)
{
  const TPrecision Precision = PrecisionOf<P>;
  std::string Benchmark = Kind == TBenchKind::EmptyRoutine ? "empty" : Name;
  if (Kind == TBenchKind::Inline) Benchmark = "inline/" + Benchmark;
  Benchmark += std::string("/") + PrecisionWord(Precision) + "/set" + std::to_string(DataSet);
  EntryOfBenchmark[Benchmark] = Entries.size();
  Entries.push_back({Kind, Precision, DataSet, Name, {}, {}});
  benchmark::RegisterBenchmark(Benchmark.c_str(), [Work, DataSet](benchmark::State& State) {
    const TBenchOperands<TPolarOf<P>> Data = BenchOperands<TPolarOf<P>>(DataSet);
    for (auto _ : State) Work(Data);
    State.counters["per_call"] =
        benchmark::Counter(BenchElements, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  });
}

// Whatever the user chose (console, JSON, CSV; colour or not), with every time kept.
class TCollectingReporter final : public benchmark::BenchmarkReporter {
 public:
  explicit TCollectingReporter(benchmark::BenchmarkReporter& Chosen) : Chosen(Chosen) {}

  bool ReportContext(const Context& Context) override { return Chosen.ReportContext(Context); }

  void ReportRuns(const std::vector<Run>& Runs) override
  {
    for (const Run& Result : Runs) {
      const auto Found = EntryOfBenchmark.find(Result.run_name.function_name);
      const auto Counter = Result.counters.find("per_call");
      if (Found == EntryOfBenchmark.end() || Counter == Result.counters.end() || Result.error_occurred) continue;
      TBenchEntry& Entry = Entries[Found->second];
      if (Result.run_type == Run::RT_Iteration) Entry.SecondsPerCall.push_back(Counter->second.value);
      else if (Result.aggregate_name == "median") Entry.MedianOnly.push_back(Counter->second.value);
    }
    Chosen.ReportRuns(Runs);
  }

  void Finalize() override { Chosen.Finalize(); }

 private:
  benchmark::BenchmarkReporter& Chosen;
};

struct TSpread {
  double Min = 0, Median = 0, Max = 0;
  std::size_t Count = 0;
};

TSpread SpreadOf(const TBenchEntry& Entry)
{
  std::vector<double> Values = Entry.SecondsPerCall.empty() ? Entry.MedianOnly : Entry.SecondsPerCall;
  TSpread Spread;
  Spread.Count = Values.size();
  if (Values.empty()) return Spread;
  std::sort(Values.begin(), Values.end());
  const std::size_t Middle = Values.size() / 2;
  Spread.Min = Values.front() * 1e9;
  Spread.Max = Values.back() * 1e9;
  Spread.Median = (Values.size() % 2 ? Values[Middle] : (Values[Middle - 1] + Values[Middle]) / 2) * 1e9;
  return Spread;
}

struct TSummaryRow {
  const TBenchEntry* Entry;
  TSpread Ns;
};

// Ratios are taken at the best repetition, as the kernel's own score is: load on the machine
// only ever adds time, so the best is the closest to what the work costs.
const TSummaryRow* Fastest(const std::vector<TSummaryRow>& Rows, TBenchKind Kind)
{
  const TSummaryRow* Best = nullptr;
  for (const TSummaryRow& Row : Rows)
    if (Row.Entry->Kind == Kind && (Best == nullptr || Row.Ns.Min < Best->Ns.Min)) Best = &Row;
  return Best;
}

const TSummaryRow* InlinedSequenceOf(const std::vector<TSummaryRow>& Rows, const TSummaryRow& Candidate)
{
  for (const TSummaryRow& Row : Rows)
    if (Row.Entry->Kind == TBenchKind::Inline && Row.Entry->Name == Candidate.Entry->Name) return &Row;
  return nullptr;
}

// One precision and data set. Returns the loop's overhead on real work, the median over the
// candidates with an inlined sequence of (through the kernel's loop ÷ inline) − 1: the same
// loop around each, so the median is steadier than any one pair; negative when there is none.
double PrintGroup(std::FILE* Out, TPrecision Precision, int DataSet)
{
  std::vector<TSummaryRow> Rows;
  for (const TBenchEntry& Entry : Entries) {
    if (Entry.Precision != Precision || Entry.DataSet != DataSet) continue;
    const TSpread Ns = SpreadOf(Entry);
    if (Ns.Count > 0) Rows.push_back({&Entry, Ns});
  }
  if (Rows.empty()) return -1;
  std::sort(Rows.begin(), Rows.end(), [](const TSummaryRow& A, const TSummaryRow& B) { return A.Ns.Min < B.Ns.Min; });

  std::fprintf(Out, "\n%s, data set %d: ns per call, min / median / max of the repetitions; ratios at the min\n",
               PrecisionWord(Precision), DataSet);
  const TSummaryRow* FastestCandidate = Fastest(Rows, TBenchKind::Candidate);
  const TSummaryRow* Floor = FastestCandidate != nullptr ? InlinedSequenceOf(Rows, *FastestCandidate) : nullptr;
  if (Floor != nullptr)
    std::fprintf(Out, "  floor: the fastest candidate's own sequence inline, %s, %.2f ns\n", Floor->Entry->Name.c_str(),
                 Floor->Ns.Min);
  else if ((Floor = Fastest(Rows, TBenchKind::Inline)) != nullptr)
    std::fprintf(Out, "  floor: the fastest candidate has no sequence to inline; the fastest inline one, %s, %.2f ns\n",
                 Floor->Entry->Name.c_str(), Floor->Ns.Min);

  std::vector<double> Overheads;
  for (const TSummaryRow& Row : Rows)
    if (const TSummaryRow* Inline = Row.Entry->Kind == TBenchKind::Candidate ? InlinedSequenceOf(Rows, Row) : nullptr)
      Overheads.push_back(Row.Ns.Min / Inline->Ns.Min - 1);
  double Overhead = -1;
  if (!Overheads.empty()) {
    std::sort(Overheads.begin(), Overheads.end());
    Overhead = Overheads[Overheads.size() / 2];
    std::fprintf(Out,
                 "  loop overhead on real work, candidate through the kernel's loop / its sequence inline - 1, "
                 "over %zu candidates: min %+.2f %%, median %+.2f %%, max %+.2f %%\n",
                 Overheads.size(), Overheads.front() * 100, Overhead * 100, Overheads.back() * 100);
  }
  if (const TSummaryRow* Empty = Fastest(Rows, TBenchKind::EmptyRoutine);
      Empty != nullptr && FastestCandidate != nullptr)
    std::fprintf(Out,
                 "  empty routine through the loop: %.2f ns, %.2f %% of the fastest candidate (the loop's own cost, "
                 "which real work mostly hides)\n",
                 Empty->Ns.Min, Empty->Ns.Min / FastestCandidate->Ns.Min * 100);

  std::fprintf(Out, "  %-26s %-9s %8s %8s %8s %8s %9s\n", "Name", "Kind", "min", "median", "max", "x floor",
               "x fastest");
  for (const TSummaryRow& Row : Rows) {
    if (Row.Entry->Kind == TBenchKind::EmptyRoutine) continue;
    std::fprintf(Out, "  %-26s %-9s %8.2f %8.2f %8.2f", Row.Entry->Name.c_str(), KindWord(Row.Entry->Kind), Row.Ns.Min,
                 Row.Ns.Median, Row.Ns.Max);
    if (Floor != nullptr) std::fprintf(Out, " %8.3f", Row.Ns.Min / Floor->Ns.Min);
    else std::fprintf(Out, " %8s", "-");
    if (FastestCandidate != nullptr) std::fprintf(Out, " %9.3f", Row.Ns.Min / FastestCandidate->Ns.Min);
    std::fprintf(Out, "\n");
  }
  return Overhead;
}

void PrintSummary(std::FILE* Out)
{
  double Largest = -1;
  for (TPrecision Precision : AllPrecisions)
    for (int DataSet : {1, 2}) Largest = std::max(Largest, PrintGroup(Out, Precision, DataSet));
  if (Largest >= 0)
    std::fprintf(Out,
                 "\nlargest loop overhead on real work (the median of a precision and data set): %.2f %% (goal: below "
                 "1 %%) -> %s\n",
                 Largest * 100, Largest < 0.01 ? "met" : "NOT met");
}

}  // namespace

template <class P>
void RegisterThroughKernel(TBenchKind Kind, int DataSet, const std::string& Name, TVemrixFuncOf<P> Func)
{
  Register<P>(Kind, DataSet, Name, [Func](const TBenchOperands<TPolarOf<P>>& Data) { TimedPasses(Func, Data, 1); });
}

template <class P>
void RegisterPass(TBenchKind Kind, int DataSet, const std::string& Name, TRecordPass Pass)
{
  Register<P>(Kind, DataSet, Name, [Pass](const TBenchOperands<TPolarOf<P>>& Data) {
    Pass(Data.X.WorkingStart, Data.Y.WorkingStart, Data.Z.WorkingStart, BenchElements);
  });
}

template <class P>
bool RegisterCandidatesAndFloors(int DataSet)
{
  for (const auto& Candidate : Candidates<PrecisionOf<P>>())
    RegisterThroughKernel<P>(TBenchKind::Candidate, DataSet, Candidate.Name, Candidate.Func);
  for (const TInlineSequence& Sequence : InlineSequences<P>()) {
    if (const std::optional<int> Record = FirstDisagreement<P>(Sequence, DataSet)) {
      std::fprintf(stderr, "the inlined sequence of %s in %s differs from the candidate at record %d of data set %d\n",
                   Sequence.Candidate, PrecisionWord(PrecisionOf<P>), *Record, DataSet);
      return false;
    }
    RegisterPass<P>(TBenchKind::Inline, DataSet, Sequence.Candidate, Sequence.Pass);
  }
  return true;
}

#define VEMRIX_BENCH_SUPPORT_FOR(P)                                                              \
  template void RegisterThroughKernel<P>(TBenchKind, int, const std::string&, TVemrixFuncOf<P>); \
  template void RegisterPass<P>(TBenchKind, int, const std::string&, TRecordPass);               \
  template bool RegisterCandidatesAndFloors<P>(int);
VEMRIX_BENCH_SUPPORT_FOR(long double)
VEMRIX_BENCH_SUPPORT_FOR(double)
VEMRIX_BENCH_SUPPORT_FOR(float)
#undef VEMRIX_BENCH_SUPPORT_FOR

int RunBenchProgram(int argc, char** argv, bool (*RegisterBenchmarks)())
{
  StartProgram();
  InitBenchData();
  // The defaults go first, so that the same flags given on the command line override them.
  std::vector<char*> Arguments = {argv[0]};
  char Repetitions[] = "--benchmark_repetitions=3";
  char Interleaving[] = "--benchmark_enable_random_interleaving=true";
  char MinTime[] = "--benchmark_min_time=0.2";
  Arguments.insert(Arguments.end(), {Repetitions, Interleaving, MinTime});
  Arguments.insert(Arguments.end(), argv + 1, argv + argc);
  int Count = static_cast<int>(Arguments.size());
  benchmark::Initialize(&Count, Arguments.data());
  if (benchmark::ReportUnrecognizedArguments(Count, Arguments.data())) return 1;
  if (!RegisterBenchmarks()) return 1;

  benchmark::BenchmarkReporter* const Chosen = benchmark::CreateDefaultDisplayReporter();
  TCollectingReporter Reporter(*Chosen);
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  std::fflush(stdout);
  PrintSummary(dynamic_cast<benchmark::ConsoleReporter*>(Chosen) != nullptr ? stdout : stderr);
  benchmark::Shutdown();
  ReleaseBenchData();
  return 0;
}
