// vemrix-cli validate: the validation run of one candidate, as its button in the window runs
// it. Prints the validation line to standard output and, when the candidate fails, which
// sub-test failed and why to standard error. Exit code 0 when it passed, 1 when it failed.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "numeric/CandidateRegistry.h"
#include "numeric/FloatingPointControl.h"
#include "report/RunContext.h"
#include "validation/ValidationRuns.h"

namespace {

// There is no window to show the run's progress.
class TSilentRunView : public TRunView {
 public:
  void RepaintNow() override {}
  void SetButtonCaption(TRunButton, const std::string&) override {}
  void SetLampColour(TColour) override {}
  void SetRuntimeText(const std::string&) override {}
  void SetSummaryText(TSummaryField, const std::string&) override {}
  void SetMaxSpreadColour(std::optional<TColour>) override {}
};

std::optional<TPrecision> PrecisionNamed(const std::string& Word)
{
  for (TPrecision Precision : {TPrecision::Extended, TPrecision::Double, TPrecision::Single})
    if (Word == PrecisionWord(Precision)) return Precision;
  return std::nullopt;
}

int RunValidate(const TCliArguments& Arguments)
{
  std::vector<std::string> Positional;
  bool NoWait = false;
  for (const std::string& Argument : Arguments) {
    if (Argument == "--no-wait") NoWait = true;
    else if (Argument.starts_with("--")) return CliUsageError(ValidateCommand, "unknown option '" + Argument + "'");
    else Positional.push_back(Argument);
  }
  if (Positional.size() < 2)
    return CliUsageError(ValidateCommand, Positional.empty() ? "missing argument PRECISION" : "missing argument NAME");
  if (Positional.size() > 2) return CliUsageError(ValidateCommand, "unexpected argument '" + Positional[2] + "'");
  const std::optional<TPrecision> Precision = PrecisionNamed(Positional[0]);
  if (!Precision)
    return CliUsageError(ValidateCommand, "unknown precision '" + Positional[0] + "' (Extended, Double or Single)");
  const std::string& Name = Positional[1];
  const int Index = FindCandidate(*Precision, Name);
  if (Index < 0)
    return CliUsageError(ValidateCommand, "no candidate '" + Name + "' in " + PrecisionWord(*Precision));

  // What the window's creation does before any run: SSE detection and the three selections.
  DetectSseSupport();
  SelectExtendedFunction();
  SelectDoubleFunction();
  SelectSingleFunction();
  FunctionSelection(*Precision).Choose(Index);

  TReportModel Report;
  TSilentRunView View;
  std::vector<std::string> ReportFileLines;
  TRunContext Context{Report, View, ReportFileLines, "", "", {}};
  // The waits of the control-word sub-test only let a watching user follow it.
  if (NoWait) Context.Sleep = [](std::chrono::milliseconds) {};

  TValidationDiagnosis Diagnosis;
  const bool Passed = RunValidation(*Precision, Context, &Diagnosis);
  std::printf("%s\n", Report.Line(Report.Count() - 1).c_str());
  if (!Passed) std::fprintf(stderr, "%s: %s\n", Name.c_str(), DescribeFailure(Diagnosis).c_str());
  return Passed ? 0 : 1;
}

}  // namespace

const TCliCommand ValidateCommand = {"validate", "vemrix-cli validate PRECISION NAME [--no-wait]",
                                     RunValidate};
