// vemrix-cli bench: per-precision benchmark runs of the chosen candidates, each as its button
// in the window makes it, with what the scores mean beside them: nanoseconds and time-stamp
// cycles per call, the ratio to the fastest of the precision, and over repetitions the
// spread of the totals.
#include "cli/BenchCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "benchmark/BenchData.h"
#include "benchmark/TimingKernel.h"
#include "cli/NoiseWarnings.h"
#include "cli/ProgressMeter.h"
#include "platform/ProcessorAffinity.h"
#include "session/Session.h"
#include "stats/SampleSummary.h"
#include "sysinfo/CpuDescription.h"

namespace {

struct TBenchOptions {
  TCandidateChoice Candidates;
  int Repetitions = 1;
  std::optional<int> Processor;
  TOutputOptions Output;
};

TRecord NumberOrNull(bool Known, auto Value) { return Known ? TRecord(Value) : TRecord(); }

// The columns of the records; the repetition columns only when there are repetitions.
std::vector<TField> BenchColumns(bool Repeated)
{
  std::vector<TField> Columns = {
      {"precision", "Precision"},
      {"name", "Name"},
      {"alignment_digit", "Digit"},
      {"score1", "Score1"},
      {"score2", "Score2"},
      {"total", "Total"},
      {"ns_per_call", "ns/call", 2},
      {"cycles_per_call", "cycles/call", 1},
      {"ratio_to_fastest", "x fastest", 3},
      {"failed", ""},
  };
  if (Repeated)
    Columns.insert(
        Columns.end(),
        {{"totals", ""}, {"min", "Min"}, {"median", "Median", 1}, {"max", "Max"}, {"spread_percent", "Spread %", 1}});
  return Columns;
}

std::vector<std::string> BenchPreamble(double ClockHz, int Repetitions)
{
  char Clock[512];
  std::snprintf(Clock, sizeof Clock,
                "ns/call: the best runs' nanoseconds per call over both data sets. cycles/call: the same in cycles of "
                "the time-stamp counter, the processor's constant reference clock, measured at %.1f MHz as the "
                "processor description measures it; not core cycles, which follow boost and power saving.",
                ClockHz / 1e6);
  std::string Paragraphs =
      "Score1, Score2: 300 x the best of five runs' seconds on data set 1 and 2, each run 4001 passes over 1000 "
      "inputs (4,001,000 calls); Total = Score1 + Score2. Lower is faster.\n" +
      std::string(Clock) + "\nx fastest: ns/call over that of the fastest candidate of the same precision.";
  if (Repetitions > 1)
    Paragraphs += "\nMin, Median, Max: the totals of " + std::to_string(Repetitions) +
                  " repetitions, taken in turn across all candidates; Spread % = 100 x (Max - Min) / the mean of "
                  "Max and Min. The scores before them are the first repetition's, as the window measures a run.";
  return {Wrapped(Paragraphs), ""};
}

// Per precision: the fastest candidate, how many ran and failed, and the largest spread.
std::vector<std::string> BenchSummary(const std::vector<TBenchMeasurement>& Measurements, bool Repeated)
{
  std::vector<std::string> Lines;
  for (TPrecision Precision : {TPrecision::Extended, TPrecision::Double, TPrecision::Single}) {
    const TBenchMeasurement* Fastest = nullptr;
    const TBenchMeasurement* Widest = nullptr;
    int Count = 0, Failed = 0;
    for (const TBenchMeasurement& M : Measurements) {
      if (M.Line.Precision != Precision) continue;
      ++Count;
      if (M.Line.Kind != TReportLine::TKind::Result) {
        ++Failed;
        continue;
      }
      if (!Fastest || M.NsPerCall() < Fastest->NsPerCall()) Fastest = &M;
      if (!Widest || M.SpreadPercent() > Widest->SpreadPercent()) Widest = &M;
    }
    if (Count == 0) continue;
    char Line[512];
    std::string Text = PrecisionWord(Precision) + std::string(": ");
    if (Fastest) {
      std::snprintf(Line, sizeof Line, "fastest %s, total %d, %.2f ns per call; ", Fastest->Line.Name.c_str(),
                    Fastest->Line.Total, Fastest->NsPerCall());
      Text += Line;
    }
    Text += std::to_string(Count) + " benchmarked, " + std::to_string(Failed) + " failed";
    if (Repeated && Widest) {
      std::snprintf(Line, sizeof Line, "; largest spread %.1f %% (%s)", Widest->SpreadPercent(),
                    Widest->Line.Name.c_str());
      Text += Line;
    }
    Lines.push_back(Text);
  }
  return Lines;
}

int RunBench(const TBenchOptions& Options)
{
  if (!CheckOutputPlaces(BenchCommand, Options.Output)) return 1;
  TSilentRunView View;
  TSession Session(View);
  if (!StartSession(BenchCommand, Session)) return 1;
  // The clock is measured before the timing, once, so that the cycles and the processor
  // description agree.
  const double ClockHz = MeasureCpuClock();
  const int TimingProcessor = Options.Processor.value_or(CurrentProcessor());
  const std::vector<std::string> Warnings =
      NoiseWarnings(ReadNoise(TimingProcessor, Options.Processor.has_value(), std::chrono::milliseconds(200)));
  PrintWarnings(BenchCommand, Warnings);

  TProgressMeter Progress = ProgressOnStandardError(Options.Candidates.Chosen.size() * Options.Repetitions);
  const std::vector<TBenchMeasurement> Measurements = MeasureCandidates(
      Options.Candidates.Chosen, Options.Repetitions, Options.Processor, Session.Context(), &Progress);
  ReleaseBenchData();

  TOutputDocument Results = BenchResults(Measurements, ClockHz, Options.Repetitions);
  Results.Warnings = Warnings;
  if (!WriteResults(BenchCommand, Options.Output, Results)) return 1;
  const bool AnyFailed = std::any_of(Measurements.begin(), Measurements.end(), [](const TBenchMeasurement& M) {
    return M.Line.Kind != TReportLine::TKind::Result;
  });
  return AnyFailed ? 1 : 0;
}

TCommandActions DefineBench(CLI::App& Command)
{
  auto Options = std::make_shared<TBenchOptions>();
  Options->Candidates.Define(Command);
  Command
      .add_option("--repetitions", Options->Repetitions,
                  "Time every chosen candidate N times, in turn across the candidates, and show the totals' "
                  "min, median, max and spread")
      ->check(CLI::Range(1, 1000))
      ->option_text("N");
  Command
      .add_option("--cpu", Options->Processor, "Hold the timing thread on processor N during each candidate's kernels")
      ->option_text("N");
  Options->Output.Define(Command);
  SetCommandFooter(
      Command,
      "Runs the benchmark of each chosen candidate as its button in the window does: the two timing kernels, "
      "each the best of five runs of 4001 passes over 1000 inputs. Warnings about what makes timings noisy "
      "(load, frequency governor, boost, a busy SMT sibling, an unpinned thread) go to standard error first.\n"
      "Output (table): a line per candidate with precision, name, alignment digit (entry address modulo 16), "
      "score 1, score 2 and their total (a score is 300 times the best run's seconds; lower is faster), "
      "nanoseconds per call, cycles per call of the time-stamp counter (the processor's reference clock, "
      "as measured for the processor description) and the ratio to the fastest of its precision; with "
      "--repetitions also min, median, max and spread in % of the totals. Then a summary line per precision. "
      "A candidate that faults shows '-' for its figures.\n"
      "CSV and JSON: the same as fields precision, name, alignment_digit, score1, score2, total, ns_per_call, "
      "cycles_per_call, ratio_to_fastest, failed, and with --repetitions totals, min, median, max, "
      "spread_percent; a failed candidate's figures are null (empty in CSV).",
      "a candidate failed, or --out could not be written");
  const auto Check = [Options]() -> TArgumentsError {
    if (Options->Processor) {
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
  return (double(Best.DataSet1) + double(Best.DataSet2)) / double(CounterFrequency) * 1e9 / (2.0 * CallsPerRun);
}

double TBenchMeasurement::SpreadPercent() const
{
  const std::vector<double> Values(Totals.begin(), Totals.end());
  const double Percent = RangePercent(Values);
  return std::isnan(Percent) ? 0 : Percent;
}

std::vector<TBenchMeasurement> MeasureCandidates(const std::vector<TChosenCandidate>& Candidates, int Repetitions,
                                                 std::optional<int> Processor, TRunContext& Context,
                                                 TProgressMeter* Progress)
{
  std::vector<TBenchMeasurement> Measurements(Candidates.size());
  // Each repetition visits every candidate, so that a burst of load hits all of them alike.
  for (int Repetition = 0; Repetition < Repetitions; ++Repetition)
    for (size_t I = 0; I < Candidates.size(); ++I) {
      FunctionSelection(Candidates[I].Precision).Choose(Candidates[I].Index);
      TBestTicks Best;
      std::optional<TThreadPin> Pin;
      if (Processor) Pin.emplace(*Processor);
      const TReportLine Line = RunBenchmark(Candidates[I].Precision, Context, &Best);
      Pin.reset();
      TBenchMeasurement& Measurement = Measurements[I];
      if (Repetition == 0) {
        Measurement.Line = Line;
        Measurement.Best = Best;
      }
      if (Line.Kind == TReportLine::TKind::Result) Measurement.Totals.push_back(Line.Total);
      if (Progress) Progress->Advance(1);
    }
  if (Progress) Progress->Finish();
  return Measurements;
}

TOutputDocument BenchResults(const std::vector<TBenchMeasurement>& Measurements, double ClockHz, int Repetitions)
{
  const bool Repeated = Repetitions > 1;
  TOutputDocument Results;
  TTable& Table = Results.Tables.emplace_back();
  Table.Fields = BenchColumns(Repeated);
  Results.Notes = BenchPreamble(ClockHz, Repetitions);
  Results.Summary = BenchSummary(Measurements, Repeated);

  std::optional<double> Fastest[3];
  for (const TBenchMeasurement& M : Measurements)
    if (M.Line.Kind == TReportLine::TKind::Result) {
      std::optional<double>& Best = Fastest[static_cast<int>(M.Line.Precision)];
      Best = std::min(Best.value_or(M.NsPerCall()), M.NsPerCall());
    }

  for (const TBenchMeasurement& M : Measurements) {
    const bool Measured = M.Line.Kind == TReportLine::TKind::Result;
    const double Ns = Measured ? M.NsPerCall() : 0;
    const std::optional<double> FastestNs = Fastest[static_cast<int>(M.Line.Precision)];
    TRecord Record = {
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
    };
    if (Repeated) {
      const bool Any = !M.Totals.empty();
      Record["totals"] = M.Totals;
      Record["min"] = NumberOrNull(Any, Any ? *std::min_element(M.Totals.begin(), M.Totals.end()) : 0);
      Record["median"] = NumberOrNull(Any, Any ? Median(std::vector<double>(M.Totals.begin(), M.Totals.end())) : 0);
      Record["max"] = NumberOrNull(Any, Any ? *std::max_element(M.Totals.begin(), M.Totals.end()) : 0);
      Record["spread_percent"] = NumberOrNull(Any, M.SpreadPercent());
    }
    Table.Records.push_back(std::move(Record));
  }
  return Results;
}

const TCliCommand BenchCommand = {"bench", "Benchmark candidates as their buttons in the window do", DefineBench};
