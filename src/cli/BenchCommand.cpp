// vemrix-cli bench: per-precision benchmark runs of the chosen candidates, each as its button
// in the window makes it, with what the scores mean beside them; with repetitions, paired
// rounds of short interleaved batches that rank each precision: the fastest group with the
// candidates that cannot be told from the fastest, every ratio with its interval and its test.
#include "cli/BenchCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "benchmark/BenchData.h"
#include "benchmark/TimingKernel.h"
#include "cli/NoiseWarnings.h"
#include "cli/OptionValues.h"
#include "cli/ProgressMeter.h"
#include "platform/PerformanceCounter.h"
#include "platform/ProcessorAffinity.h"
#include "session/Session.h"
#include "stats/SampleSummary.h"
#include "sysinfo/CpuDescription.h"

namespace {

constexpr double DefaultTimeLimitSeconds = 30;
constexpr double DefaultTargetCiPercent = 1;
// A run that kept less of the processor than this was preempted while it was timed.
constexpr double FullProcessorShare = 0.99;
// More outlying batches than this share says that the machine was busy throughout.
constexpr double OutlierShareWarned = 0.05;
// Rounds on each processor before the rankings are first judged.
constexpr int RoundsPerProcessor = 3;

// Filled by the command-line parser through pointers that DefineBench hands out, then read by the
// argument check and by RunBench.
struct TBenchOptions {
  TCandidateChoice Candidates;
  // Serves twice: as the number of score runs of each candidate and as the minimum of paired
  // rounds. At 1 there are no paired rounds at all, and the results take the single-run form.
  int Repetitions = 3;
  // Limits the paired rounds only; the score runs before them are not counted against it.
  double TimeLimitSeconds = DefaultTimeLimitSeconds;
  double TargetCiPercent = DefaultTargetCiPercent;
  // When empty, the score runs are not pinned and the paired rounds go round the allowed
  // processors.
  std::optional<int> Processor;
  TOutputOptions Output;
};

// Formats twice: the first call writes nothing and returns the length without the terminator, the
// second fills the string, its terminator landing on the one the string already has. The values
// pass through C variadic arguments, so a std::string must come as c_str() and integers must match
// their conversion exactly, which is why callers cast to long long for %lld.
std::string Format(const char* Pattern, auto... Values)
{
  std::string Text(std::snprintf(nullptr, 0, Pattern, Values...), '\0');
  std::snprintf(Text.data(), Text.size() + 1, Pattern, Values...);
  return Text;
}

// NaN marks a figure that does not exist throughout this code; it becomes null in the records and
// "-" in the tables.
bool Known(double Value) { return !std::isnan(Value); }

// The caller computes Value even when Known is false, so the expression passed must be valid in
// that case too; callers put in a 0 or a divisor of 1 for this. The parameter hides the function
// of the same name here, while the overload below calls the function.
TRecord NumberOrNull(bool Known, auto Value) { return Known ? TRecord(Value) : TRecord(); }
TRecord NumberOrNull(double Value) { return NumberOrNull(Known(Value), Value); }
TRecord IntervalOrNull(const std::optional<TInterval>& Interval)
{
  return Interval ? TRecord::array({Interval->Low, Interval->High}) : TRecord();
}
// NaN, which stands for a failed round, is no JSON number.
TRecord ValuesOrNulls(const std::vector<double>& Values)
{
  // Starting from an explicit array makes an empty list come out as [] and not as null.
  TRecord List = TRecord::array();
  for (const double Value : Values) List.push_back(NumberOrNull(Value));
  return List;
}

std::string IntervalText(const TRecord& Interval, int Decimals)
{
  // A missing interval is null in the record, so anything but an array prints as a dash. Each %.*f
  // takes its number of decimals as an int before the value: with 3 decimals, 1.0213 and 1.0571
  // give "[1.021, 1.057]".
  if (!Interval.is_array()) return "-";
  return Format("[%.*f, %.*f]", Decimals, Interval[0].get<double>(), Decimals, Interval[1].get<double>());
}

// The columns of the records; the repetition columns only when there are repetitions, and the
// paired rounds' columns after today's, so that readers of the old ones find them in place.
std::vector<TField> BenchColumns(bool Repeated)
{
  // The keys must match those BenchResults writes into its records. Fields with an empty heading
  // are those the help text lists for CSV and JSON but not for the table.
  std::vector<TField> Columns = {
      {"precision", "Precision"},    {"name", "Name"},
      {"alignment_digit", "Digit"},  {"score1", "Score1"},
      {"score2", "Score2"},          {"total", "Total"},
      {"ns_per_call", "ns/call", 2}, {"cycles_per_call", "cycles/call", 1},
  };
  if (!Repeated) {
    Columns.insert(Columns.end(), {{"ratio_to_fastest", "x fastest", 3}, {"failed", ""}});
    return Columns;
  }
  // Makes the cell formatter for one interval column. The returned function outlives this call and
  // keeps only the pointer Key, so the key has to be a string literal; the record it reads must
  // contain that key, since a lookup in a const record adds nothing.
  const auto Interval = [](const char* Key, int Decimals) {
    return [Key, Decimals](const TRecord& Record) { return IntervalText(Record[Key], Decimals); };
  };
  Columns.insert(Columns.end(),
                 {
                     // A candidate that cannot be told from the fastest shows no ratio: it has none that holds.
                     {"ratio_to_fastest",
                      "x fastest",
                      3,
                      {},
                      {},
                      [](const TRecord& Record) {
                        // Three cases: null gives a dash; a member of the fastest group that has a
                        // p-value was tested against the fastest and gives '~'; the rest print
                        // their number. The fastest itself has no test against itself, so it is
                        // the missing p-value that lets it show 1.000.
                        const TRecord& Ratio = Record["ratio_to_fastest"];
                        if (Ratio.is_null()) return std::string("-");
                        if (Record["fastest_group"] == true && Record["p_value_vs_fastest"].is_number())
                          return std::string("~");
                        return Format("%.3f", Ratio.get<double>());
                      }},
                     {"failed", ""},
                     {"totals", ""},
                     {"min", ""},
                     {"median", ""},
                     {"max", ""},
                     {"spread_percent", ""},
                     {"ns_per_call_ci", "ns/call 95 %", -1, {}, {}, Interval("ns_per_call_ci", 2)},
                     {"core_cycles_per_call", "core cycles/call", 1},
                     {"core_cycles_ci", "", -1},
                     {"median_total", "Median total", 1},
                     {"total_ci", ""},
                     {"iqr_percent", "IQR %", 1},
                     {"samples", "", -1, {}, {"totals", "ns_per_call"}},
                     {"ratio_ci", "x fastest 95 %", -1, {}, {}, Interval("ratio_ci", 3)},
                     {"p_value_vs_fastest", "p", 3},
                     {"fastest_group", ""},
                 });
  return Columns;
}

std::vector<std::string> BenchPreamble(double ClockHz, int Repetitions, const TRoundsRecord* Rounds)
{
  // This first part is not passed through Format, so a percent sign in it would be written once;
  // in the parts below that are, a literal percent sign has to be doubled.
  std::string Paragraphs =
      "Score1, Score2: 300 x the best of five runs' seconds on data set 1 and 2, each run 4001 passes over 1000 "
      "inputs (4,001,000 calls); Total = Score1 + Score2. Lower is faster.\n";
  if (!Rounds)
    return {Wrapped(Paragraphs +
                    Format("ns/call: the best runs' nanoseconds per call over both data sets. cycles/call: the same in "
                           "cycles of the time-stamp counter, the processor's constant reference clock, measured at "
                           "%.1f MHz as the processor description measures it; not core cycles, which follow boost "
                           "and power saving.",
                           ClockHz / 1e6) +
                    "\nx fastest: ns/call over that of the fastest candidate of the same precision."),
            ""};
  // The arguments must keep the order and types of the conversions in the text: both counts of
  // rounds are size_t for %zu, and the calls per batch are cast for %lld.
  Paragraphs += Format(
      "Median total: of %d repetitions, taken in turn across all candidates (JSON and CSV keep each).\n"
      "ns/call: the median over %zu paired rounds; a round times %d batches of %lld calls of every candidate, "
      "batch by batch in a freshly shuffled order, and takes the 10th percentile of each one's batches. 95 %%: the "
      "interval of "
      "that median. core cycles/call: each batch's time at the core clock probed beside it, which the drift of "
      "the clock does not change. cycles/call: ns/call in cycles of the time-stamp counter (%.1f MHz), as before.\n"
      "x fastest: the median of the per-round ratios to the fastest of the precision, with its 95 %% interval; "
      "p: the paired test of those ratios (Wilcoxon signed-rank, Holm-adjusted); '~' where p >= 0.05, a candidate "
      "of the fastest group. IQR %%: the interquartile range of the rounds' ns/call in %% of their median.",
      Repetitions, Rounds->Rounds, Rounds->Method.BatchesPerCandidate, static_cast<long long>(Rounds->CallsPerBatch),
      ClockHz / 1e6);
  return {Wrapped(Paragraphs), ""};
}

// Today's summary: the fastest by the one run there is.
std::string SingleRunSummary(TPrecision Precision, const std::vector<const TBenchMeasurement*>& Members)
{
  // Stays null when every member failed, and the summary then has only the counts. Of two equal
  // times the earlier candidate is kept, since only a strictly smaller one replaces it.
  const TBenchMeasurement* Fastest = nullptr;
  int Failed = 0;
  for (const TBenchMeasurement* M : Members) {
    if (M->Line.Kind != TReportLine::TKind::Result) {
      ++Failed;
      continue;
    }
    if (!Fastest || M->NsPerCall() < Fastest->NsPerCall()) Fastest = M;
  }
  // PrecisionWord gives a plain C string, as its use with %s elsewhere shows, so the colon has to
  // be a std::string for the + to compile.
  std::string Text = PrecisionWord(Precision) + std::string(": ");
  if (Fastest)
    Text += Format("fastest %s, total %d, %.2f ns per call; ", Fastest->Line.Name.c_str(), Fastest->Line.Total,
                   Fastest->NsPerCall());
  return Text + Format("%zu benchmarked, %d failed", Members.size(), Failed);
}

std::string EndedByText(TEndedBy EndedBy, const TRoundsGoal& Goal)
{
  // There is no default case, so that a compiler can warn when an enumerator is added and not
  // handled. Repetitions leaves the switch for the return below, which also gives the function a
  // value on every path.
  switch (EndedBy) {
    case TEndedBy::Separated: return "the fastest group stood apart from the next";
    case TEndedBy::TargetCi: return Format("every ratio's interval within %g %%", Goal.TargetCiPercent);
    case TEndedBy::TimeLimit: return Format("the time limit (%g s)", Goal.TimeLimitSeconds);
    case TEndedBy::Repetitions: break;
  }
  return "the repetitions asked for";
}

// "Double: fastest group A, B (not told apart over 10 paired rounds, p >= 0.05); next C, 1.04
// [1.02, 1.06] x slower", then the counts and what ended the rounds.
std::string RankedSummary(const TPrecisionRanking& Ranking, const std::vector<TBenchMeasurement>& Measurements,
                          const TRoundsRecord& Rounds, TEndedBy EndedBy)
{
  const TFieldComparison& Field = Ranking.Comparison;
  // Two kinds of index meet here. Fastest, FastestGroup and Next count within the ranking, and
  // Members turns such an index into a position in Measurements: with Members {2, 5}, index 1
  // names Measurements[5]. Using a ranking index on Measurements directly would name the wrong
  // candidate whenever there are several precisions.
  const auto NameOf = [&](size_t InRanking) { return Measurements[Ranking.Members[InRanking]].Line.Name; };
  std::string Text = PrecisionWord(Ranking.Precision) + std::string(": ");
  // Without a fastest there is nothing to rank, and the line goes straight to the counts.
  if (Field.Fastest) {
    std::string Names;
    for (const size_t Member : Field.FastestGroup) Names += (Names.empty() ? "" : ", ") + NameOf(Member);
    if (Field.FastestGroup.size() > 1)
      Text +=
          Format("fastest group %s (not told apart over %zu paired rounds, p >= 0.05)", Names.c_str(), Rounds.Rounds);
    else Text += Format("fastest %s (over %zu paired rounds)", Names.c_str(), Rounds.Rounds);
    // Next is the candidate named after the fastest group; it is empty when there is none to name.
    // Its interval is optional as well and is left out of the text when missing.
    if (Field.Next) {
      const TComparedCandidate& Next = Field.Candidates[*Field.Next];
      Text += Format("; next %s, %.2f", NameOf(*Field.Next).c_str(), Next.RatioToFastest);
      if (Next.RatioInterval) Text += Format(" [%.2f, %.2f]", Next.RatioInterval->Low, Next.RatioInterval->High);
      Text += " x slower";
    }
    Text += "; ";
  }
  // Counts by the report line, which MeasureRounds has already turned into a failure for a
  // candidate that faulted only in the paired rounds.
  int Failed = 0;
  for (const size_t Position : Ranking.Members)
    if (Measurements[Position].Line.Kind != TReportLine::TKind::Result) ++Failed;
  return Text + Format("%zu benchmarked, %d failed; rounds ended: %s", Ranking.Members.size(), Failed,
                       EndedByText(EndedBy, Rounds.Goal).c_str());
}

// What the run itself shows about its measurement: leaders that cannot be ranked, a busy
// machine, a thread that did not keep its processor.
std::vector<std::string> AfterRunWarnings(const std::vector<TPrecisionRanking>& Rankings,
                                          const std::vector<TBenchMeasurement>& Measurements,
                                          const TRoundsRecord& Rounds)
{
  std::vector<std::string> Warnings;
  for (const TPrecisionRanking& Ranking : Rankings) {
    const TFieldComparison& Field = Ranking.Comparison;
    // A group of fewer than two has no leaders to tell apart. Passing this test also makes index 1
    // below valid.
    if (Field.FastestGroup.size() < 2) continue;
    // Takes the second entry as the rival of the fastest, so it depends on the group listing the
    // fastest first; in another order the warning could name one candidate twice.
    const TComparedCandidate& Second = Field.Candidates[Field.FastestGroup[1]];
    // Membership of the group and this interval are separate evidence. [0.998, 1.012] holds 1 and
    // is reported; [1.002, 1.010] lies wholly above 1 and is not, although the test left the
    // candidate in the group.
    if (!Second.RatioInterval || Second.RatioInterval->Low > 1 || Second.RatioInterval->High < 1) continue;
    Warnings.push_back(
        Format("%s: the leaders %s and %s cannot be ranked: the interval of their ratio, [%.3f, %.3f], holds 1; more "
               "rounds (--time-limit) or a quieter machine may tell them apart",
               PrecisionWord(Ranking.Precision), Measurements[Ranking.Members[*Field.Fastest]].Line.Name.c_str(),
               Measurements[Ranking.Members[Field.FastestGroup[1]]].Line.Name.c_str(), Second.RatioInterval->Low,
               Second.RatioInterval->High));
  }
  // Shares are fractions and the outlier factor is a multiple of the median, so each is converted
  // to percent here: a share of 0.08 prints as 8.0 %, and a factor of 1.5 would read as 50 %
  // slower.
  if (Rounds.OutlierShare > OutlierShareWarned)
    Warnings.push_back(
        Format("%.1f %% of the batches were outliers, more than %.0f %% slower than the median of "
               "their candidate's batches in the same round (warned above %.0f %%): the machine was "
               "busy; a round's low quantile holds, the intervals are wider",
               100 * Rounds.OutlierShare, 100 * (Rounds.Method.OutlierFactor - 1), 100 * OutlierShareWarned));
  // Holds one share per score run followed by one per paired round, because RunBench joins the two
  // lists before the results are built. The "runs" in the warning therefore count both.
  const std::vector<double>& Shares = Rounds.ProcessorShares;
  // The cast is needed for %zu, as count_if returns a signed type. A count above zero also proves
  // that the list is not empty, which the dereferenced min_element below depends on.
  const size_t Short =
      size_t(std::count_if(Shares.begin(), Shares.end(), [](double S) { return S < FullProcessorShare; }));
  if (Short > 0)
    Warnings.push_back(
        Format("%zu of %zu runs kept less than %.0f %% of the processor (the least %.1f %%): "
               "other work preempted the timing thread",
               Short, Shares.size(), 100 * FullProcessorShare, 100 * *std::min_element(Shares.begin(), Shares.end())));
  return Warnings;
}

TRecord MethodRecord(const TRoundsRecord& Rounds)
{
  // Clock readings and processor shares may be empty; NAN then stands in for the minimum and
  // maximum, since min_element would return the end iterator, and the record gets null.
  const std::vector<double>& Clock = Rounds.ClockHz;
  // Nested braces whose entries all start with a string become JSON objects, so effective_clock_hz
  // is an object with min, median and max, not a list.
  return {
      {"batch_size", Rounds.CallsPerBatch},
      {"batches", Rounds.Method.BatchesPerCandidate},
      {"estimator", "10th percentile of each candidate's batches in a round, then the median over the rounds"},
      {"rounds", Rounds.Rounds},
      {"effective_clock_hz",
       {{"min", NumberOrNull(Clock.empty() ? NAN : *std::min_element(Clock.begin(), Clock.end()))},
        {"median", NumberOrNull(Median(Clock))},
        {"max", NumberOrNull(Clock.empty() ? NAN : *std::max_element(Clock.begin(), Clock.end()))}}},
      {"outlier_share", Rounds.OutlierShare},
      {"processor_share_min",
       NumberOrNull(Rounds.ProcessorShares.empty()
                        ? NAN
                        : *std::min_element(Rounds.ProcessorShares.begin(), Rounds.ProcessorShares.end()))},
      {"time_limit_seconds", Rounds.Goal.TimeLimitSeconds},
      {"target_ci_percent", Rounds.Goal.TargetCiPercent},
  };
}

std::vector<double> AsDoubles(const std::vector<int32_t>& Values) { return {Values.begin(), Values.end()}; }

TProgressText RoundsProgress(double TimeLimitSeconds)
{
  // The second argument, the total, is ignored because how many rounds it will take is not known
  // beforehand; the text gives the time left instead. With a limit of 30 s and 12 s gone it says
  // at most 18 s, and a round that runs past the limit shows zero, not a negative time.
  return [TimeLimitSeconds](std::uint64_t Done, std::uint64_t, double Seconds, bool Finished) {
    if (Finished)
      return Format("bench: %llu paired rounds in %s", static_cast<unsigned long long>(Done),
                    DurationText(Seconds).c_str());
    return Format("bench: %llu paired rounds, at most %s left", static_cast<unsigned long long>(Done),
                  DurationText(std::max(0.0, TimeLimitSeconds - Seconds)).c_str());
  };
}

// Runs the paired rounds until the goal is met and writes each candidate's per-round figures back
// into Measurements. Measurements must have the order and length of the chosen candidates, since
// one index is used for both.
TRoundsRecord MeasureRounds(const TBenchOptions& Options, std::vector<TBenchMeasurement>& Measurements)
{
  const std::vector<TChosenCandidate>& Field = Options.Candidates.Chosen;
  TRoundsRecord Record;
  // The rounds take the processors in turn (only the one of --cpu when given), and the
  // rankings are first judged when every processor has had a few rounds: a ranking judged on
  // rounds from one processor holds for that processor at that time, not for the next run.
  std::vector<int> Processors = Options.Processor ? std::vector<int>{*Options.Processor} : AllowedProcessors();
  // Reads the number of processors before the list is moved away below. With 8 processors the
  // first look comes after at least 24 rounds; with --cpu the count is 1, so 3 rounds are asked
  // for here and the goal's own default applies if it is larger.
  Record.Goal = {.MinimumRounds = Options.Repetitions,
                 .FirstLook = std::max(TRoundsGoal{}.FirstLook, RoundsPerProcessor * int(Processors.size())),
                 .TimeLimitSeconds = Options.TimeLimitSeconds,
                 .TargetCiPercent = Options.TargetCiPercent};
  TCandidateBatches Instruments(Field, std::move(Processors));
  // A fresh seed gives every run of the program its own shuffles, so one particular batch order
  // cannot favour the same candidate each time.
  TInterleavedRounds Rounds(Field.size(), Record.Method, Instruments, std::random_device{}());
  // The largest possible number of rounds is only an upper bound for the meter; rounds usually may
  // end sooner, and the text shows time instead of a share of this total.
  TProgressMeter Progress =
      ProgressOnStandardError(size_t(Record.Goal.MaximumRounds), RoundsProgress(Options.TimeLimitSeconds));
  const std::vector<TEndedBy> EndedBy =
      MeasureUntilDecided(Rounds, Field, Record.Goal, ReadPerformanceCounter, [&](size_t) { Progress.Advance(1); });
  Progress.Finish();

  for (size_t Candidate = 0; Candidate < Field.size(); ++Candidate) {
    // Both lists hold one value per round, NaN where a round failed, so that the same index means
    // the same round for every candidate. The ranking pairs the values by that index.
    Measurements[Candidate].NsPerRound = Rounds.NsPerCall(Candidate);
    Measurements[Candidate].CoreCyclesPerRound = Rounds.CoreCyclesPerCall(Candidate);
    // A fault in the rounds is a failure as much as one in the score's runs.
    if (Rounds.Failed(Candidate) && Measurements[Candidate].Line.Kind == TReportLine::TKind::Result)
      Measurements[Candidate].Line =
          TReportLine::Failure(Measurements[Candidate].Line.Name, Measurements[Candidate].Line.Precision,
                               Measurements[Candidate].Line.AlignmentDigit);
  }
  Record.CallsPerBatch = Rounds.CallsPerBatch();
  Record.Rounds = Rounds.Rounds().size();
  Record.ClockHz = Rounds.ClockReadings();
  // One share per round; RunBench later puts those of the score runs in front.
  for (const TRound& Round : Rounds.Rounds()) Record.ProcessorShares.push_back(Round.CpuShare);
  Record.OutlierShare = Rounds.OutlierShare();
  // Rebuilds the list of precisions that occur in the field, in the order of AllPrecisions, to
  // give each ending its precision. This needs MeasureUntilDecided to return one ending per
  // precision present, in that same order; a different order would attach the endings to the wrong
  // precisions.
  std::vector<TPrecision> Precisions;
  for (const TPrecision Precision : AllPrecisions)
    if (std::any_of(Field.begin(), Field.end(), [&](const TChosenCandidate& C) { return C.Precision == Precision; }))
      Precisions.push_back(Precision);
  for (size_t I = 0; I < Precisions.size(); ++I) Record.EndedBy.emplace_back(Precisions[I], EndedBy[I]);
  return Record;
}

// Control runs from the checks through the noise reading, the score runs and the paired rounds to
// the output. The exit status is 1 for a failed start, a failed write or a failed candidate, and 0
// otherwise.
int RunBench(const TBenchOptions& Options)
{
  // Checked before any measuring, so that a bad output place is reported at once and not after the
  // whole benchmark.
  if (!CheckOutputPlaces(BenchCommand, Options.Output)) return 1;
  // Declared before the session that is given it, and so destroyed after it.
  TSilentRunView View;
  TSession Session(View);
  if (!StartSession(BenchCommand, Session)) return 1;
  // The clock is measured before the timing, once, so that the cycles and the processor
  // description agree.
  const double ClockHz = MeasureCpuClock();
  // Without --cpu this is only the processor the thread happens to be on now; the noise reading is
  // also told whether the thread will be pinned.
  const int TimingProcessor = Options.Processor.value_or(CurrentProcessor());
  std::vector<std::string> Warnings =
      NoiseWarnings(ReadNoise(TimingProcessor, Options.Processor.has_value(), std::chrono::milliseconds(200)));
  // Printed before the timing starts, so that the user can stop and quiet the machine without
  // waiting for the results.
  PrintWarnings(BenchCommand, Warnings);

  // One step for each run that MeasureCandidates makes: 5 candidates with 3 repetitions give 15
  // steps.
  TProgressMeter Progress = ProgressOnStandardError(Options.Candidates.Chosen.size() * Options.Repetitions,
                                                    CountedProgress("bench", "candidate runs"));
  std::vector<double> ProcessorShares;
  std::vector<TBenchMeasurement> Measurements =
      MeasureCandidates(Options.Candidates.Chosen, Options.Repetitions, Options.Processor, Session.Context(), &Progress,
                        &ProcessorShares);
  // Being empty is what marks a single run from here on; BenchResults gets a null pointer and
  // chooses its columns, notes and summary by it.
  std::optional<TRoundsRecord> Rounds;
  if (Options.Repetitions > 1) {
    Rounds = MeasureRounds(Options, Measurements);
    // Puts the shares of the score runs in front, in the order of time, so that the warning about
    // preemption and the smallest share in the method cover both phases.
    Rounds->ProcessorShares.insert(Rounds->ProcessorShares.begin(), ProcessorShares.begin(), ProcessorShares.end());
  }
  // Has to stay after the last timing, that is after the paired rounds and not just after the
  // score runs.
  ReleaseBenchData();

  TOutputDocument Results = BenchResults(Measurements, ClockHz, Options.Repetitions, Rounds ? &*Rounds : nullptr);
  // The warnings of the run itself come after it, on standard error too; the JSON keeps all.
  PrintWarnings(BenchCommand, Results.Warnings);
  // The earlier warnings join only after the new ones have been printed; the other way round they
  // would appear on standard error twice.
  Results.Warnings.insert(Results.Warnings.begin(), Warnings.begin(), Warnings.end());
  if (!WriteResults(BenchCommand, Options.Output, Results)) return 1;
  // Judged after the output is written, so that a failed candidate still leaves the results of the
  // others and shows in the exit status.
  const bool AnyFailed = std::any_of(Measurements.begin(), Measurements.end(), [](const TBenchMeasurement& M) {
    return M.Line.Kind != TReportLine::TKind::Result;
  });
  return AnyFailed ? 1 : 0;
}

TCommandActions DefineBench(CLI::App& Command)
{
  // The parser keeps references to these fields and fills them after this function has returned,
  // so the options live on the heap. The two functions returned at the end each hold a share,
  // which keeps them alive through parsing, check and run.
  auto Options = std::make_shared<TBenchOptions>();
  Options->Candidates.Define(Command);
  // The lower bound of 1 guarantees at least one score run per candidate, from which its report
  // line is taken.
  Command
      .add_option("--repetitions", Options->Repetitions,
                  "Run every chosen candidate's benchmark N times, in turn across the candidates, and then at least "
                  "N paired rounds that rank them (default 3); 1: one run as the window makes it, from which no "
                  "ranking can be trusted")
      ->transform(DecimalNumber())
      ->check(CLI::Range(1, 1000))
      ->option_text("N");
  // Zero is allowed and means no more rounds than the repetitions ask for; the upper bound of
  // 86400 seconds is one day.
  Command
      .add_option("--time-limit", Options->TimeLimitSeconds,
                  "Add paired rounds until each precision's fastest group stands apart from the next candidate or "
                  "--target-ci is met, rounds of at most SECONDS in all (default 30; 0: N rounds only)")
      ->check(RealNumber())
      ->check(CLI::Range(0.0, 86400.0))
      ->option_text("SECONDS");
  Command
      .add_option("--target-ci", Options->TargetCiPercent,
                  "Enough rounds once every ratio to the fastest has a 95 % interval narrower than PERCENT of it "
                  "(default 1)")
      ->check(RealNumber())
      ->check(NumberAboveZero())
      ->option_text("PERCENT");
  // No range is set here, because which numbers are valid depends on the process; the check below
  // looks the number up in the list of allowed processors.
  Command
      .add_option("--cpu", Options->Processor,
                  "Hold the timing thread on processor N during each candidate's kernels and the paired rounds "
                  "(without it the rounds take the processors in turn)")
      ->transform(DecimalNumber())
      ->option_text("N");
  Options->Output.Define(Command);
  // The field names in this text repeat the keys in BenchColumns and BenchResults by hand, so a
  // field that is added or renamed there has to be changed here as well.
  SetCommandFooter(
      Command,
      "Runs the benchmark of each chosen candidate as its button in the window does: the two timing kernels, "
      "each the best of five runs of 4001 passes over 1000 inputs. With --repetitions above 1 (the default is "
      "3) it then ranks them by paired rounds: a round times short batches of every candidate, batch by batch "
      "in a freshly shuffled order with the core clock probed between, so that the drift of the clock and "
      "bursts of load fall on all of them alike. Warnings about what makes timings noisy (load, frequency "
      "governor, boost, a busy SMT sibling, an unpinned thread) go to standard error first, those about the "
      "measurement itself (leaders that cannot be ranked, outlying batches, a thread that lost its processor) "
      "after it.\n"
      "Output (table): a line per candidate with precision, name, alignment digit (entry address modulo 16), "
      "score 1, score 2 and their total (a score is 300 times the best run's seconds; lower is faster), "
      "nanoseconds per call, cycles per call of the time-stamp counter (the processor's reference clock, "
      "as measured for the processor description) and the ratio to the fastest of its precision; with "
      "repetitions the nanoseconds are the rounds' median, and the line adds its 95 % interval, core cycles "
      "per call, the median total, the interquartile range of the rounds in %, the ratio's interval and its "
      "p-value, '~' for the ratio of a candidate that cannot be told from the fastest. Then a summary line per "
      "precision: the fastest group, the next candidate and what ended the rounds. A candidate that faults shows "
      "'-' for its figures.\n"
      "CSV and JSON: the same as fields precision, name, alignment_digit, score1, score2, total, ns_per_call, "
      "cycles_per_call, ratio_to_fastest, failed, and with repetitions totals, min, median, max, spread_percent "
      "(the range of the totals), ns_per_call_ci, core_cycles_per_call, core_cycles_ci, median_total, total_ci, "
      "iqr_percent, samples (totals per repetition, ns_per_call per round), ratio_ci, p_value_vs_fastest and "
      "fastest_group; JSON adds a summary per precision (fastest_group, separated, ended_by) and the method. "
      "A failed candidate's figures are null (empty in CSV).",
      "a candidate failed, or --out could not be written");
  // Runs on the parsed values before any work begins. A wrong processor is reported first, and the
  // candidates are checked only when it is right.
  const auto Check = [Options]() -> TArgumentsError {
    if (Options->Processor) {
      // The list can have gaps when the process is confined to some processors: with 0, 2, 4 and 6
      // allowed, --cpu 3 is refused although the machine has it.
      const std::vector<int> Allowed = AllowedProcessors();
      if (std::find(Allowed.begin(), Allowed.end(), *Options->Processor) == Allowed.end())
        return "--cpu " + std::to_string(*Options->Processor) + " is not a processor this process may use";
    }
    return Options->Candidates.Check();
  };
  return {Check, [Options] { return RunBench(*Options); }};
}

}  // namespace

double TBenchMeasurement::NsPerCall() const
{
  // Ticks over the counter's frequency give seconds, 1e9 makes them nanoseconds, and the divisor
  // is the calls of both data sets. With 80,020 ticks for each set at 10 MHz and 4,001,000 calls
  // per run: 160,040 ticks are 0.016004 s or 16,004,000 ns, which over 8,002,000 calls is 2 ns.
  return (double(Best.DataSet1) + double(Best.DataSet2)) / double(CounterFrequency) * 1e9 / (2.0 * CallsPerRun);
}

double TBenchMeasurement::SpreadPercent() const
{
  // A range that cannot be computed counts as 0 here, whereas the spread_percent field of the
  // records becomes null in that case.
  const double Spread = RangePercent(AsDoubles(Totals));
  return Known(Spread) ? Spread : 0;
}

// Makes the score runs and returns one measurement per candidate, in the order given. Progress and
// ProcessorShares may be null; the shares are appended one per run, repetition by repetition.
std::vector<TBenchMeasurement> MeasureCandidates(const std::vector<TChosenCandidate>& Candidates, int Repetitions,
                                                 std::optional<int> Processor, TRunContext& Context,
                                                 TProgressMeter* Progress, std::vector<double>* ProcessorShares)
{
  std::vector<TBenchMeasurement> Measurements(Candidates.size());
  // Each repetition visits every candidate, so that a burst of load hits all of them alike.
  for (int Repetition = 0; Repetition < Repetitions; ++Repetition)
    for (size_t I = 0; I < Candidates.size(); ++I) {
      // RunBenchmark is told only the precision, so the candidate has to be selected first. The
      // selection is not put back and stays on the last candidate after the loops.
      FunctionSelection(Candidates[I].Precision).Choose(Candidates[I].Index);
      TBestTicks Best;
      // The pin lasts only for this candidate's run: it is set just before the clocks are read and
      // released right after, or by leaving the scope if the run throws.
      std::optional<TThreadPin> Pin;
      if (Processor) Pin.emplace(*Processor);
      // Wall time and the thread's own processor time are read side by side around the run. Their
      // quotient is the share of the processor the thread got, which needs both in the same unit:
      // 9,700,000 of 10,000,000 ticks is 0.97, below the 0.99 that counts as undisturbed. The
      // divisor is held to at least 1 in case the wall counter has not moved.
      const int64_t Wall = ReadPerformanceCounter(), Cpu = ReadThreadCpuTime();
      const TReportLine Line = RunBenchmark(Candidates[I].Precision, Context, &Best);
      if (ProcessorShares)
        ProcessorShares->push_back(double(ReadThreadCpuTime() - Cpu) /
                                   double(std::max<int64_t>(1, ReadPerformanceCounter() - Wall)));
      Pin.reset();
      TBenchMeasurement& Measurement = Measurements[I];
      // The line and the best ticks come from the first repetition alone, so the scores shown are
      // those of one run, as the window makes it. The later repetitions add to the totals, on
      // which the median and the spread are based.
      if (Repetition == 0) {
        Measurement.Line = Line;
        Measurement.Best = Best;
      }
      // A failed run adds no total, so there may be fewer totals than repetitions, or none.
      if (Line.Kind == TReportLine::TKind::Result) Measurement.Totals.push_back(Line.Total);
      if (Progress) Progress->Advance(1);
    }
  if (Progress) Progress->Finish();
  return Measurements;
}

// Turns the measurements into table, notes, summary and warnings. A null Rounds gives the
// single-run form and an early return; otherwise the candidates are ranked from their per-round
// times.
TOutputDocument BenchResults(const std::vector<TBenchMeasurement>& Measurements, double ClockHz, int Repetitions,
                             const TRoundsRecord* Rounds)
{
  TOutputDocument Results = {.Title = "Benchmark results"};
  TTable& Table = Results.Tables.emplace_back();
  Table.Fields = BenchColumns(Rounds != nullptr);
  Results.Notes = BenchPreamble(ClockHz, Repetitions, Rounds);

  if (!Rounds) {
    // Each precision's entry stays empty until one of its candidates has a result.
    TPerPrecision<std::optional<double>> Fastest;
    for (const TBenchMeasurement& M : Measurements)
      if (M.Line.Kind == TReportLine::TKind::Result) {
        std::optional<double>& Best = Fastest[M.Line.Precision];
        // The candidate's own time stands in while there is no best yet, so the first result
        // becomes the best and later ones can only lower it: 2.5 then 2.1 leaves 2.1.
        Best = std::min(Best.value_or(M.NsPerCall()), M.NsPerCall());
      }
    // Follows the fixed order of the precisions rather than that of the measurements, and leaves
    // out those without any candidate.
    for (const TPrecision Precision : AllPrecisions) {
      std::vector<const TBenchMeasurement*> Members;
      for (const TBenchMeasurement& M : Measurements)
        if (M.Line.Precision == Precision) Members.push_back(&M);
      if (!Members.empty()) Results.Summary.push_back(SingleRunSummary(Precision, Members));
    }
    Results.Summary.push_back(
        "One run: no ranking can be trusted from one run; --repetitions 3 or more ranks by "
        "paired rounds.");
    for (const TBenchMeasurement& M : Measurements) {
      const bool Measured = M.Line.Kind == TReportLine::TKind::Result;
      const double Ns = Measured ? M.NsPerCall() : 0;
      // Empty when every candidate of the precision failed. An empty optional does not compare
      // greater than 0, so the ratio below is then null; value_or(1) is there because the quotient
      // is computed even so.
      const std::optional<double> FastestNs = Fastest[M.Line.Precision];
      // Cycles are nanoseconds times the clock in GHz: 2 ns at 3,000,000,000 Hz are 6 cycles.
      Table.Records.push_back({
          {"precision", PrecisionWord(M.Line.Precision)},
          {"name", M.Line.Name},
          {"alignment_digit", M.Line.AlignmentDigit},
          {"score1", NumberOrNull(Measured, M.Line.Score1)},
          {"score2", NumberOrNull(Measured, M.Line.Score2)},
          {"total", NumberOrNull(Measured, M.Line.Total)},
          {"ns_per_call", NumberOrNull(Measured, Ns)},
          {"cycles_per_call", NumberOrNull(Measured, Ns * ClockHz / 1e9)},
          {"ratio_to_fastest", NumberOrNull(Measured && FastestNs > 0, Ns / FastestNs.value_or(1))},
          {"failed", !Measured},
      });
    }
    return Results;
  }

  // The field is rebuilt from the measurements in their own order, with index 0 throughout, so the
  // members of the rankings are positions in Measurements.
  std::vector<TChosenCandidate> Field;
  std::vector<std::vector<double>> NsPerRound, CyclesPerRound;
  for (const TBenchMeasurement& M : Measurements) {
    Field.push_back({M.Line.Precision, 0});
    // A candidate that failed anywhere is ranked nowhere.
    const bool Measured = M.Line.Kind == TReportLine::TKind::Result;
    // A failed candidate gets a row of NaN as long as its own, so that the rows keep one entry per
    // round and pairing by index still holds for the others.
    NsPerRound.push_back(Measured ? M.NsPerRound : std::vector<double>(M.NsPerRound.size(), NAN));
  }
  const std::vector<TPrecisionRanking> Rankings = RankByPrecision(Field, NsPerRound);
  // These pointers lead into Rankings, which must stay unchanged while they are in use. Each
  // measurement has to belong to a ranking, because its pointer is dereferenced below without a
  // test.
  std::vector<const TComparedCandidate*> Compared(Measurements.size());
  std::vector<const TPrecisionRanking*> RankingOf(Measurements.size());
  for (const TPrecisionRanking& Ranking : Rankings)
    for (size_t I = 0; I < Ranking.Members.size(); ++I) {
      Compared[Ranking.Members[I]] = &Ranking.Comparison.Candidates[I];
      RankingOf[Ranking.Members[I]] = &Ranking;
    }

  for (size_t Position = 0; Position < Measurements.size(); ++Position) {
    const TBenchMeasurement& M = Measurements[Position];
    const TComparedCandidate& C = *Compared[Position];
    // Stricter than having a result: at least one usable round is needed too. The scores depend on
    // the report line alone, while the times, the ratio and the failed flag depend on this.
    const bool Measured = M.Line.Kind == TReportLine::TKind::Result && C.Rounds > 0;
    const std::vector<double> Totals = AsDoubles(M.Totals);
    // A failed candidate passes an empty list on, so that no core cycles are computed from the
    // rounds it did complete.
    const std::vector<double> Cycles = Measured ? M.CoreCyclesPerRound : std::vector<double>();
    // Without totals both iterators are the end of the list, so they are dereferenced only where
    // AnyTotal holds.
    const auto [MinTotal, MaxTotal] = std::minmax_element(M.Totals.begin(), M.Totals.end());
    const bool AnyTotal = !M.Totals.empty();
    // ns_per_call is the median over the paired rounds here, not the best-run figure of the
    // single-run form. median and median_total hold the same value, one in its old place and one
    // among the newer columns.
    TRecord Record = {
        {"precision", PrecisionWord(M.Line.Precision)},
        {"name", M.Line.Name},
        {"alignment_digit", M.Line.AlignmentDigit},
        {"score1", NumberOrNull(M.Line.Kind == TReportLine::TKind::Result, M.Line.Score1)},
        {"score2", NumberOrNull(M.Line.Kind == TReportLine::TKind::Result, M.Line.Score2)},
        {"total", NumberOrNull(M.Line.Kind == TReportLine::TKind::Result, M.Line.Total)},
        {"ns_per_call", NumberOrNull(Measured, C.Median)},
        {"cycles_per_call", NumberOrNull(Measured, C.Median * ClockHz / 1e9)},
        {"ratio_to_fastest", NumberOrNull(Measured, C.RatioToFastest)},
        {"failed", !Measured},
        {"totals", M.Totals},
        {"min", NumberOrNull(AnyTotal, AnyTotal ? *MinTotal : 0)},
        {"median", NumberOrNull(Median(Totals))},
        {"max", NumberOrNull(AnyTotal, AnyTotal ? *MaxTotal : 0)},
        {"spread_percent", NumberOrNull(RangePercent(Totals))},
        {"ns_per_call_ci", Measured ? IntervalOrNull(C.MedianInterval) : TRecord()},
        {"core_cycles_per_call", NumberOrNull(Median(Cycles))},
        {"core_cycles_ci", IntervalOrNull(MedianInterval(Cycles))},
        {"median_total", NumberOrNull(Median(Totals))},
        {"total_ci", IntervalOrNull(MedianInterval(Totals))},
        {"iqr_percent", NumberOrNull(Measured ? InterquartileRangePercent(M.NsPerRound) : NAN)},
        {"samples", {{"totals", M.Totals}, {"ns_per_call", ValuesOrNulls(M.NsPerRound)}}},
        {"ratio_ci", Measured ? IntervalOrNull(C.RatioInterval) : TRecord()},
        {"p_value_vs_fastest", C.PValueVsFastest ? TRecord(*C.PValueVsFastest) : TRecord()},
        {"fastest_group", Measured && C.InFastestGroup},
    };
    Table.Records.push_back(std::move(Record));
  }

  TRecord Summary = TRecord::array();
  for (size_t I = 0; I < Rankings.size(); ++I) {
    const TPrecisionRanking& Ranking = Rankings[I];
    // Looks the ending up by precision, not by position, so the two lists need not have the same
    // order; a precision without an entry counts as ended by the repetitions.
    const auto Ended = std::find_if(Rounds->EndedBy.begin(), Rounds->EndedBy.end(),
                                    [&](const auto& E) { return E.first == Ranking.Precision; });
    const TEndedBy EndedBy = Ended == Rounds->EndedBy.end() ? TEndedBy::Repetitions : Ended->second;
    TRecord Group = TRecord::array();
    for (const size_t Member : Ranking.Comparison.FastestGroup)
      Group.push_back(Measurements[Ranking.Members[Member]].Line.Name);
    // The JSON summary and the text line after it are built from the same ranking and ending, so
    // the two agree.
    Summary.push_back({{"precision", PrecisionWord(Ranking.Precision)},
                       {"fastest_group", Group},
                       {"separated", Ranking.Comparison.Separated},
                       {"ended_by", EndedByWord(EndedBy)}});
    Results.Summary.push_back(RankedSummary(Ranking, Measurements, *Rounds, EndedBy));
  }
  // Rounds and repetitions are separate samples with the same minimum: the rounds can go far
  // beyond it while the repetitions stay below, so each has its own note.
  const int Enough = SmallestSampleForMedianInterval();
  if (Rounds->Rounds < size_t(Enough))
    Results.Summary.push_back(
        Format("No 95 %% interval from %zu paired rounds: %d rounds give one.", Rounds->Rounds, Enough));
  if (Repetitions < Enough)
    Results.Summary.push_back(
        Format("The median total has no 95 %% interval from %d repetitions: --repetitions %d gives one.", Repetitions,
               Enough));
  Results.Warnings = AfterRunWarnings(Rankings, Measurements, *Rounds);
  // Fields that describe the run as a whole and fit no table row.
  Results.JsonOnly = {{"summary", Summary}, {"method", MethodRecord(*Rounds)}};
  return Results;
}

// The functions above already use this object, so it depends on an earlier declaration as extern;
// const by itself would make it local to this source.
const TCliCommand BenchCommand = {"bench", "Benchmark candidates as their buttons in the window do", DefineBench};
