// vemrix-cli bench: one per-precision benchmark run of a candidate, as its button in the window
// makes it, printing what it appends to the report: the result line (exit 0) or the failure
// line (exit 1).
#include <cstdio>
#include <memory>
#include <string>

#include "benchmark/BenchData.h"
#include "benchmark/BenchmarkRuns.h"
#include "cli/CliCommands.h"
#include "session/Session.h"

namespace {

struct TBenchOptions {
  TCandidateArguments Candidate;
};

int RunBench(const TBenchOptions& Options)
{
  const TPrecision Chosen = Options.Candidate.Precision;

  TSilentRunView View;
  TSession Session(View);
  if (!StartSession(BenchCommand, Session)) return 1;
  FunctionSelection(Chosen).Choose(Options.Candidate.Index);
  const TReportLine Last = RunBenchmark(Chosen, Session.Context());
  ReleaseBenchData();

  // One line, or the result line and a failure line when the refresh after it failed.
  for (const std::string& Line : Session.Report().AllLines()) std::printf("%s\n", Line.c_str());
  return Last.Kind == TReportLine::TKind::Failure ? 1 : 0;
}

TCommandActions DefineBench(CLI::App& Command)
{
  auto Options = std::make_shared<TBenchOptions>();
  Options->Candidate.Define(Command);
  SetCommandFooter(
      Command,
      "Output: the line the run appends to the report, tab-separated: name, precision, alignment "
      "digit (entry address modulo 16), score 1, score 2 and their total. A score is 300 times "
      "the best of five runs' seconds, each run 4001 passes over the 1000 input pairs of one "
      "data set (the two hold the same inputs at different places in memory); lower is faster. A candidate "
      "that faults gives the failure line: name, precision, digit, Failed, 9999, 9999.",
      "the candidate failed (the failure line is printed)");
  return {[Options] { return Options->Candidate.Check(); }, [Options] { return RunBench(*Options); }};
}

}  // namespace

const TCliCommand BenchCommand = {"bench", "Benchmark one candidate as its button in the window does", DefineBench};
