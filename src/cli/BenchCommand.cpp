// vemrix-cli bench: one per-precision benchmark run of a candidate, as its button in the window
// makes it, printing what it appends to the report: the result line (exit 0) or the failure
// line (exit 1).
#include <cstdio>
#include <optional>
#include <string>

#include "benchmark/BenchData.h"
#include "benchmark/BenchmarkRuns.h"
#include "cli/CliCommands.h"
#include "session/Session.h"

namespace {

struct TBenchOptions {
  TPrecision Precision = TPrecision::Extended;
  std::string Name;
  int Index = -1;
};

TArgumentsError ParseBenchArguments(const TCliArguments& Arguments, TBenchOptions& Options)
{
  if (Arguments.size() < 2) return "missing argument";
  if (Arguments.size() > 2) return "unexpected argument '" + Arguments[2] + "'";
  const std::string& Word = Arguments[0];
  const std::optional<TPrecision> Precision = PrecisionOfWord(Word);
  if (!Precision) return "unknown precision '" + Word + "' (Extended, Double or Single)";
  Options.Precision = *Precision;
  Options.Name = Arguments[1];
  Options.Index = FindCandidate(Options.Precision, Options.Name);
  if (Options.Index < 0) return "no candidate '" + Options.Name + "' in " + Word;
  return std::nullopt;
}

int RunBench(const TCliArguments& Arguments)
{
  TBenchOptions Options;
  if (const TArgumentsError Error = ParseBenchArguments(Arguments, Options)) return CliUsageError(BenchCommand, *Error);
  const TPrecision Chosen = Options.Precision;

  TSilentRunView View;
  TSession Session(View);
  if (!StartSession(BenchCommand, Session)) return 1;
  FunctionSelection(Chosen).Choose(Options.Index);
  const TReportLine Last = RunBenchmark(Chosen, Session.Context());
  ReleaseBenchData();

  // One line, or the result line and a failure line when the refresh after it failed.
  for (const std::string& Line : Session.Report().AllLines()) std::printf("%s\n", Line.c_str());
  return Last.Kind == TReportLine::TKind::Failure ? 1 : 0;
}

}  // namespace

const TCliCommand BenchCommand = {"bench", "vemrix-cli bench Extended|Double|Single NAME", RunBench,
                                  CheckArgumentsWith<TBenchOptions, ParseBenchArguments>};
