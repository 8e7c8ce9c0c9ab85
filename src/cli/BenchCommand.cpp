// vemrix-cli bench: one per-precision benchmark run of a candidate, as its button in the window
// makes it, printing what it appends to the report: the result line (exit 0) or the failure
// line (exit 1).
#include <cstdio>
#include <string>

#include "benchmark/BenchData.h"
#include "benchmark/BenchmarkRuns.h"
#include "cli/CliCommands.h"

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
  int Precision = 0;
  while (Precision < 3 && Word != PrecisionWord(static_cast<TPrecision>(Precision))) ++Precision;
  if (Precision == 3) return "unknown precision '" + Word + "' (Extended, Double or Single)";
  Options.Precision = static_cast<TPrecision>(Precision);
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

  TSelectionModel& Selection = FunctionSelection(Chosen);
  Selection.Choose(Options.Index);
  Selection.RunHandler();  // the list starts on item 0 without its handler having run
  InitBenchData();
  TReportModel Report;
  TSilentRunView View;
  std::vector<std::string> ReportFileLines;
  TRunContext Context{Report, View, ReportFileLines, "", "", {}};
  const TReportLine Last = RunBenchmark(Chosen, Context);
  ReleaseBenchData();

  // One line, or the result line and a failure line when the refresh after it failed.
  for (const std::string& Line : Report.AllLines()) std::printf("%s\n", Line.c_str());
  return Last.Kind == TReportLine::TKind::Failure ? 1 : 0;
}

}  // namespace

const TCliCommand BenchCommand = {"bench", "vemrix-cli bench Extended|Double|Single NAME", RunBench,
                                  CheckArgumentsWith<TBenchOptions, ParseBenchArguments>};
