// vemrix-cli bench: one per-precision benchmark run of a candidate, as its button in the window
// makes it, printing what it appends to the report: the result line (exit 0) or the failure
// line (exit 1).
#include <cstdio>
#include <string>

#include "benchmark/BenchData.h"
#include "benchmark/BenchmarkRuns.h"
#include "cli/CliCommands.h"

namespace {

// Nothing to show without a window.
class TSilentRunView final : public TRunView {
 public:
  void RepaintNow() override {}
  void SetButtonCaption(TRunButton, const std::string&) override {}
  void SetLampColour(TColour) override {}
  void SetRuntimeText(const std::string&) override {}
  void SetSummaryText(TSummaryField, const std::string&) override {}
  void SetMaxSpreadColour(std::optional<TColour>) override {}
};

int RunBench(const TCliArguments& Arguments)
{
  if (Arguments.size() < 2) return CliUsageError(BenchCommand, "missing argument");
  if (Arguments.size() > 2) return CliUsageError(BenchCommand, "unexpected argument '" + Arguments[2] + "'");
  const std::string& Word = Arguments[0];
  const std::string& Name = Arguments[1];
  int Precision = 0;
  while (Precision < 3 && Word != PrecisionWord(static_cast<TPrecision>(Precision))) ++Precision;
  if (Precision == 3)
    return CliUsageError(BenchCommand, "unknown precision '" + Word + "' (Extended, Double or Single)");
  const TPrecision Chosen = static_cast<TPrecision>(Precision);
  const int Index = FindCandidate(Chosen, Name);
  if (Index < 0) return CliUsageError(BenchCommand, "no candidate '" + Name + "' in " + Word);

  TSelectionModel& Selection = FunctionSelection(Chosen);
  Selection.Choose(Index);
  Selection.RunHandler();  // the list starts on item 0 without its handler having run
  InitBenchData();
  TReportModel Report;
  TSilentRunView View;
  std::vector<std::string> ReportFileLines;
  TRunContext Context{Report, View, ReportFileLines, "", "", {}};
  RunBenchmark(Chosen, Context);
  ReleaseBenchData();

  // One line, or the result line and a failure line when the refresh after it failed.
  for (const std::string& Line : Report.AllLines()) std::printf("%s\n", Line.c_str());
  const std::string Failed = FailureLine(Name, Chosen, std::string(1, CurrentAlignmentDigit(Chosen)));
  return Report.AllLines().back() == Failed ? 1 : 0;
}

}  // namespace

const TCliCommand BenchCommand = {"bench", "vemrix-cli bench Extended|Double|Single NAME", RunBench};
