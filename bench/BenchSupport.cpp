/*
 * Registers routines with the benchmark library, collects their times and prints them side by side
 * for each precision and data set. Registration makes an entry and a library benchmark from the
 * same work, linked by the benchmark's name; during the run the reporter finds the entry by that
 * name and appends its seconds per call. The summary then reads the entries and calls their stored
 * pass runners again for the paired harness check. The benchmark data must therefore exist before
 * registration, which already compares sequences on it, and last until the summary is done.
 */
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "HarnessCheck.h"
#include "benchmark/BenchData.h"
#include "sysinfo/ProgramStart.h"

namespace {

// SecondsPerCall and MedianOnly stay empty for a benchmark that the command line filtered out,
// which is how the summary knows to leave it out.
struct TBenchEntry {
  TBenchKind Kind;
  TPrecision Precision;
  int DataSet;
  std::string Name;
  std::vector<double> SecondsPerCall;  // one per repetition
  std::vector<double> MedianOnly;      // when only the aggregates were reported
  TPassRunner RunPasses;               // for the paired rounds of the harness check
};

// Registered benchmarks in order of registration, and their index by benchmark name.
std::vector<TBenchEntry> Entries;
// Holds indices rather than pointers, because Entries may move its elements as it grows during
// registration.
std::map<std::string, std::size_t> EntryOfBenchmark;

const char* KindWord(TBenchKind Kind)
{
  switch (Kind) {
    case TBenchKind::EmptyRoutine: return "empty";
    case TBenchKind::Candidate: return "candidate";
    case TBenchKind::Inline: return "inline";
    case TBenchKind::Peer: return "peer";
  }
  // No default in the switch, so a compiler can warn when a new kind lacks its word; a value
  // outside the enumeration ends here.
  return "?";
}

// One iteration is one pass over the BenchElements records; the counter gives seconds per call.
template <class P, class TWork>
void Register(TBenchKind Kind, int DataSet, const std::string& Name, TWork Work)
{
  // The prefix keeps a sequence apart from its candidate, as both carry the same Name: candidate
  // "a" on set 1 becomes "a/<precision>/set1", its sequence "inline/a/<precision>/set1". Names
  // must be unique, since a repeated one would redirect the map to the later entry.
  const TPrecision Precision = PrecisionOf<P>;
  std::string Benchmark = Kind == TBenchKind::EmptyRoutine ? "empty" : Name;
  if (Kind == TBenchKind::Inline) Benchmark = "inline/" + Benchmark;
  Benchmark += std::string("/") + PrecisionWord(Precision) + "/set" + std::to_string(DataSet);
  // Taken before the push_back below, so the old size is the new entry's index.
  EntryOfBenchmark[Benchmark] = Entries.size();
  // The same work outside the library's loop, for MeasureHarnessOverhead. The lambda copies Work
  // and fetches the operands on each call, so it stays usable after registration for as long as
  // the benchmark data exists.
  const TPassRunner RunPasses = [Work, DataSet](int Passes) {
    const TBenchOperands<TPolarOf<P>> Data = BenchOperands<TPolarOf<P>>(DataSet);
    for (int Pass = 0; Pass < Passes; ++Pass) Work(Data);
  };
  Entries.push_back({Kind, Precision, DataSet, Name, {}, {}, RunPasses});
  benchmark::RegisterBenchmark(Benchmark.c_str(), [Work, DataSet](benchmark::State& State) {
    const TBenchOperands<TPolarOf<P>> Data = BenchOperands<TPolarOf<P>>(DataSet);
    for (auto _ : State) Work(Data);
    // The rate multiplies BenchElements by the iterations and divides by the time; kInvert turns
    // calls per second into seconds per call. With 1000 calls a pass, 50 passes in 2 ms give 2e-3
    // / 50000 = 40 ns.
    State.counters["per_call"] =
        benchmark::Counter(BenchElements, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  });
}

// Whatever the user chose (console, JSON, CSV; colour or not), with every time kept.
class TCollectingReporter final : public benchmark::BenchmarkReporter {
 public:
  // Keeps a reference, so the chosen reporter must outlive this one.
  explicit TCollectingReporter(benchmark::BenchmarkReporter& Chosen) : Chosen(Chosen) {}

  // The answer is passed through because the library runs no benchmarks when it is false.
  bool ReportContext(const Context& Context) override { return Chosen.ReportContext(Context); }

  // Collecting does not filter the display: a result skipped below still reaches the chosen
  // reporter with the rest of its batch.
  void ReportRuns(const std::vector<Run>& Runs) override
  {
    for (const Run& Result : Runs) {
      // function_name is the name as registered, without suffixes such as the repetition count, so
      // it matches the map's key.
      const auto Found = EntryOfBenchmark.find(Result.run_name.function_name);
      const auto Counter = Result.counters.find("per_call");
      if (Found == EntryOfBenchmark.end() || Counter == Result.counters.end() || Result.error_occurred) continue;
      TBenchEntry& Entry = Entries[Found->second];
      // Three repetitions arrive as three iteration runs, followed by aggregates such as mean and
      // median. The median is kept apart so that it does not count as a fourth repetition.
      if (Result.run_type == Run::RT_Iteration) Entry.SecondsPerCall.push_back(Counter->second.value);
      else if (Result.aggregate_name == "median") Entry.MedianOnly.push_back(Counter->second.value);
    }
    Chosen.ReportRuns(Runs);
  }

  void Finalize() override { Chosen.Finalize(); }

 private:
  benchmark::BenchmarkReporter& Chosen;
};

// In nanoseconds per call; a Count of 0 marks an entry without times, whose zeros mean nothing.
struct TSpread {
  double Min = 0, Median = 0, Max = 0;
  std::size_t Count = 0;
};

// Single repetitions win over the aggregate. When just the median was reported, min, median and
// max all equal it.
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
  // An even count takes the mean of the two middle values: 20, 21, 23 and 30 ns give 22 ns, while
  // 20, 21 and 25 give 21. The factor 1e9 turns seconds into nanoseconds.
  Spread.Median = (Values.size() % 2 ? Values[Middle] : (Values[Middle - 1] + Values[Middle]) / 2) * 1e9;
  return Spread;
}

// Entry points into Entries, which must not grow while rows exist; registration is over by the
// time the summary builds them.
struct TSummaryRow {
  const TBenchEntry* Entry;
  TSpread Ns;
};

// Ratios are taken at the best repetition, as the kernel's own score is: load on the machine
// only ever adds time, so the best is the closest to what the work costs.
const TSummaryRow* Fastest(const std::vector<TSummaryRow>& Rows, TBenchKind Kind)
{
  // The result points into Rows, and is null when no row has this kind. On a tie the earlier row
  // stays.
  const TSummaryRow* Best = nullptr;
  for (const TSummaryRow& Row : Rows)
    if (Row.Entry->Kind == Kind && (Best == nullptr || Row.Ns.Min < Best->Ns.Min)) Best = &Row;
  return Best;
}

// The name is enough to match, since the rows passed in share one precision and data set. Null
// when the candidate has no sequence or a filter kept it from running.
const TSummaryRow* InlinedSequenceOf(const std::vector<TSummaryRow>& Rows, const TSummaryRow& Candidate)
{
  for (const TSummaryRow& Row : Rows)
    if (Row.Entry->Kind == TBenchKind::Inline && Row.Entry->Name == Candidate.Entry->Name) return &Row;
  return nullptr;
}

// Rounds of the harness check per precision and data set, about 3 s at 5 pairs: measured here,
// 31 rounds left an interval 0.8 points wide, too wide to decide an overhead near 0.6 %;
// the width shrinks with the square root of the rounds.
constexpr int HarnessRounds = 101;

// One precision and data set; the verdict on the loop's overhead from the paired rounds of the
// candidates that ran with their inlined sequence, none when there is no such pair.
std::optional<THarnessVerdict> PrintGroup(std::FILE* Out, TPrecision Precision, int DataSet)
{
  std::vector<TSummaryRow> Rows;
  for (const TBenchEntry& Entry : Entries) {
    if (Entry.Precision != Precision || Entry.DataSet != DataSet) continue;
    const TSpread Ns = SpreadOf(Entry);
    if (Ns.Count > 0) Rows.push_back({&Entry, Ns});
  }
  if (Rows.empty()) return std::nullopt;
  // Sorting comes before any pointer into Rows is taken below; sorting or adding rows later would
  // make those pointers refer to other rows or to freed memory.
  std::sort(Rows.begin(), Rows.end(), [](const TSummaryRow& A, const TSummaryRow& B) { return A.Ns.Min < B.Ns.Min; });

  std::fprintf(Out, "\n%s, data set %d: ns per call, min / median / max of the repetitions; ratios at the min\n",
               PrecisionWord(Precision), DataSet);
  const TSummaryRow* FastestCandidate = Fastest(Rows, TBenchKind::Candidate);
  // The least any candidate's work takes: not the fastest candidate's own sequence, which the
  // noise may put above another one.
  const TSummaryRow* Floor = Fastest(Rows, TBenchKind::Inline);
  if (Floor != nullptr)
    std::fprintf(Out, "  floor: the fastest sequence inline, %s's, %.2f ns\n", Floor->Entry->Name.c_str(),
                 Floor->Ns.Min);

  // A pair needs both sides among the rows, so filtering out either side also drops the pair from
  // the harness check.
  std::vector<THarnessPair> Pairs;
  for (const TSummaryRow& Row : Rows)
    if (const TSummaryRow* Inline = Row.Entry->Kind == TBenchKind::Candidate ? InlinedSequenceOf(Rows, Row) : nullptr)
      Pairs.push_back({Row.Entry->Name, Row.Entry->RunPasses, Inline->Entry->RunPasses});
  std::optional<THarnessVerdict> Verdict;
  if (!Pairs.empty()) {
    // These are fresh timings, not the library's figures above. Pairs is not empty and the rounds
    // are positive, so PerPair has one value per pair and the dereferences of Least and Most below
    // are valid.
    const THarnessOverhead Overhead = MeasureHarnessOverhead(Pairs, HarnessRounds);
    const auto [Least, Most] = std::minmax_element(Overhead.PerPair.begin(), Overhead.PerPair.end());
    // Without an interval the verdict is undecided, and the text below keeps its initial "no
    // interval".
    Verdict = JudgeBelowGoal(Overhead.Interval);
    char Interval[64] = "no interval";
    if (Overhead.Interval)
      std::snprintf(Interval, sizeof Interval, "[%+.2f, %+.2f] (95 %%)", Overhead.Interval->Low * 100,
                    Overhead.Interval->High * 100);
    std::fprintf(Out,
                 "  loop overhead on real work, in core cycles, candidate through the kernel's loop / its sequence "
                 "inline - 1, over %zu candidates in %d paired rounds (clock %.2f to %.2f GHz): median %+.2f %% %s; "
                 "per candidate min %+.2f %%, max %+.2f %% -> %s\n",
                 Pairs.size(), Overhead.Rounds, Overhead.MinHz / 1e9, Overhead.MaxHz / 1e9, Overhead.Median * 100,
                 Interval, *Least * 100, *Most * 100, VerdictWord(*Verdict));
  }
  // A scale for the loop's bare cost: 2 ns against a fastest candidate of 40 ns prints 5 %.
  if (const TSummaryRow* Empty = Fastest(Rows, TBenchKind::EmptyRoutine);
      Empty != nullptr && FastestCandidate != nullptr)
    std::fprintf(Out,
                 "  empty routine through the loop: %.2f ns, %.2f %% of the fastest candidate (the loop's own cost, "
                 "which real work mostly hides)\n",
                 Empty->Ns.Min, Empty->Ns.Min / FastestCandidate->Ns.Min * 100);

  std::fprintf(Out, "  %-26s %-9s %8s %8s %8s %8s %9s\n", "Name", "Kind", "min", "median", "max", "x floor",
               "x fastest");
  // Rows come in ascending order of their min. A row at 42 ns over a floor of 40 ns shows 1.050;
  // without any inlined sequence the floor column holds a dash.
  for (const TSummaryRow& Row : Rows) {
    if (Row.Entry->Kind == TBenchKind::EmptyRoutine) continue;
    std::fprintf(Out, "  %-26s %-9s %8.2f %8.2f %8.2f", Row.Entry->Name.c_str(), KindWord(Row.Entry->Kind), Row.Ns.Min,
                 Row.Ns.Median, Row.Ns.Max);
    if (Floor != nullptr) std::fprintf(Out, " %8.3f", Row.Ns.Min / Floor->Ns.Min);
    else std::fprintf(Out, " %8s", "-");
    if (FastestCandidate != nullptr) std::fprintf(Out, " %9.3f", Row.Ns.Min / FastestCandidate->Ns.Min);
    std::fprintf(Out, "\n");
  }
  return Verdict;
}

void PrintSummary(std::FILE* Out)
{
  // A group without pairs returns no verdict and has no say in the combined one.
  std::vector<THarnessVerdict> Verdicts;
  for (TPrecision Precision : AllPrecisions)
    for (int DataSet : {1, 2})
      if (const std::optional<THarnessVerdict> Verdict = PrintGroup(Out, Precision, DataSet))
        Verdicts.push_back(*Verdict);
  // CombinedVerdict finds an empty list met, because all_of holds for no elements; without this
  // test a run that compared nothing would claim the goal.
  if (!Verdicts.empty())
    std::fprintf(Out,
                 "\nloop overhead on real work below 1 %% in every precision and data set (each decided only when "
                 "its interval lies wholly on one side): %s\n",
                 VerdictWord(CombinedVerdict(Verdicts)));
}

}  // namespace

// One pass per call, as the repeating is left to the library's loop or to the pass runner. Func is
// captured by value and so outlives this call.
template <class P>
void RegisterThroughKernel(TBenchKind Kind, int DataSet, const std::string& Name, TVemrixFuncOf<P> Func)
{
  Register<P>(Kind, DataSet, Name, [Func](const TBenchOperands<TPolarOf<P>>& Data) { TimedPasses(Func, Data, 1); });
}

// The pass gets plain addresses and a count, so its own loop covers all BenchElements records in a
// single call.
template <class P>
void RegisterPass(TBenchKind Kind, int DataSet, const std::string& Name, TRecordPass Pass)
{
  Register<P>(Kind, DataSet, Name, [Pass](const TBenchOperands<TPolarOf<P>>& Data) {
    Pass(Data.X.WorkingStart, Data.Y.WorkingStart, Data.Z.WorkingStart, BenchElements);
  });
}

// Candidates go first, and a disagreement stops the registration half done; RunBenchProgram then
// exits before it times anything.
template <class P>
bool RegisterCandidatesAndFloors(int DataSet)
{
  for (const auto& Candidate : Candidates<PrecisionOf<P>>())
    RegisterThroughKernel<P>(TBenchKind::Candidate, DataSet, Candidate.Name, Candidate.Func);
  for (const TInlineSequence& Sequence : InlineSequences<P>()) {
    // Checked before registering, since a ratio between two routines that write different results
    // would say nothing about the loop.
    if (const std::optional<int> Record = FirstDisagreement<P>(Sequence, DataSet)) {
      std::fprintf(stderr, "the inlined sequence of %s in %s differs from the candidate at record %d of data set %d\n",
                   Sequence.Candidate, PrecisionWord(PrecisionOf<P>), *Record, DataSet);
      return false;
    }
    RegisterPass<P>(TBenchKind::Inline, DataSet, Sequence.Candidate, Sequence.Pass);
  }
  return true;
}

// The templates are defined here and not in the header, so programs that use them link against
// these instantiations; a further precision needs its own line.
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
  // Must precede RegisterBenchmarks, whose check of the sequences already reads and writes this
  // data.
  InitBenchData();
  // The defaults go first, so that the same flags given on the command line override them.
  std::vector<char*> Arguments = {argv[0]};
  // Writable arrays, because Arguments holds char* and a string literal is const.
  char Repetitions[] = "--benchmark_repetitions=3";
  char Interleaving[] = "--benchmark_enable_random_interleaving=true";
  char MinTime[] = "--benchmark_min_time=0.2";
  Arguments.insert(Arguments.end(), {Repetitions, Interleaving, MinTime});
  Arguments.insert(Arguments.end(), argv + 1, argv + argc);
  int Count = static_cast<int>(Arguments.size());
  // Removes the flags it knows and lowers Count, so whatever remains after the program name is
  // unrecognised. With --benchmark_repetitions=5 from the user, 3 is read first and 5 replaces it.
  benchmark::Initialize(&Count, Arguments.data());
  if (benchmark::ReportUnrecognizedArguments(Count, Arguments.data())) return 1;
  if (!RegisterBenchmarks()) return 1;

  // Comes after Initialize, which reads the format flag that this choice depends on.
  benchmark::BenchmarkReporter* const Chosen = benchmark::CreateDefaultDisplayReporter();
  TCollectingReporter Reporter(*Chosen);
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  // Sends out the buffered results first, so that a summary on standard error does not overtake
  // them.
  std::fflush(stdout);
  // The JSON and CSV reporters do not derive from ConsoleReporter, so the cast gives null for them
  // and the summary goes to standard error.
  PrintSummary(dynamic_cast<benchmark::ConsoleReporter*>(Chosen) != nullptr ? stdout : stderr);
  benchmark::Shutdown();
  // Not before PrintSummary, whose paired rounds still fetch the operands.
  ReleaseBenchData();
  return 0;
}
