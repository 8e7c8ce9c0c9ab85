// vemrix-cli validate: the validation run of one candidate, as its button in the window runs
// it. Prints the validation line to standard output and, when the candidate fails, which
// sub-test failed and why to standard error. Exit code 0 when it passed, 1 when it failed.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "candidates/CandidateRegistry.h"
#include "numeric/FloatingPointControl.h"
#include "report/RunContext.h"
#include "validation/ValidationRuns.h"

namespace {

std::optional<TPrecision> PrecisionNamed(const std::string& Word)
{
  for (TPrecision Precision : {TPrecision::Extended, TPrecision::Double, TPrecision::Single})
    if (Word == PrecisionWord(Precision)) return Precision;
  return std::nullopt;
}

struct TValidateOptions {
  TPrecision Precision = TPrecision::Extended;
  std::string Name;
  int Index = -1;
  bool NoWait = false;
};

TArgumentsError ParseValidateArguments(const TCliArguments& Arguments, TValidateOptions& Options)
{
  std::vector<std::string> Positional;
  for (const std::string& Argument : Arguments) {
    if (Argument == "--no-wait") Options.NoWait = true;
    else if (Argument.starts_with("--")) return "unknown option '" + Argument + "'";
    else Positional.push_back(Argument);
  }
  if (Positional.size() < 2) return Positional.empty() ? "missing argument PRECISION" : "missing argument NAME";
  if (Positional.size() > 2) return "unexpected argument '" + Positional[2] + "'";
  const std::optional<TPrecision> Precision = PrecisionNamed(Positional[0]);
  if (!Precision) return "unknown precision '" + Positional[0] + "' (Extended, Double or Single)";
  Options.Precision = *Precision;
  Options.Name = Positional[1];
  Options.Index = FindCandidate(*Precision, Options.Name);
  if (Options.Index < 0) return "no candidate '" + Options.Name + "' in " + PrecisionWord(*Precision);
  return std::nullopt;
}

int RunValidate(const TCliArguments& Arguments)
{
  TValidateOptions Options;
  if (const TArgumentsError Error = ParseValidateArguments(Arguments, Options))
    return CliUsageError(ValidateCommand, *Error);

  // What the window's creation does before any run: SSE detection and the three selections.
  DetectSseSupport();
  SelectExtendedFunction();
  SelectDoubleFunction();
  SelectSingleFunction();
  FunctionSelection(Options.Precision).Choose(Options.Index);

  TReportModel Report;
  TSilentRunView View;
  std::vector<std::string> ReportFileLines;
  TRunContext Context{Report, View, ReportFileLines, "", "", {}};
  // The waits of the control-word sub-test only let a watching user follow it.
  if (Options.NoWait) Context.Sleep = [](std::chrono::milliseconds) {};

  TValidationDiagnosis Diagnosis;
  const bool Passed = RunValidation(Options.Precision, Context, &Diagnosis);
  std::printf("%s\n", Report.Line(Report.Count() - 1).c_str());
  if (!Passed) std::fprintf(stderr, "%s: %s\n", Options.Name.c_str(), DescribeFailure(Diagnosis).c_str());
  return Passed ? 0 : 1;
}

}  // namespace

const TCliCommand ValidateCommand = {"validate", "vemrix-cli validate PRECISION NAME [--no-wait]",
                                     RunValidate, CheckArgumentsWith<TValidateOptions, ParseValidateArguments>};
