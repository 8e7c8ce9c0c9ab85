// vemrix-cli validate: the validation run of one candidate, as its button in the window runs
// it. Prints the validation line to standard output and, when the candidate fails, which
// sub-test failed and why to standard error. Exit code 0 when it passed, 1 when it failed.
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/CliCommands.h"
#include "numeric/CandidateRegistry.h"
#include "session/Session.h"
#include "validation/ValidationRuns.h"

namespace {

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
  const std::optional<TPrecision> Precision = PrecisionOfWord(Positional[0]);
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

  TSilentRunView View;
  TSessionSetup Setup;
  // The waits of the control-word sub-test only let a watching user follow it.
  if (Options.NoWait) Setup.Sleep = [](std::chrono::milliseconds) {};
  TSession Session(View, std::move(Setup));
  if (!StartSession(ValidateCommand, Session)) return 1;
  FunctionSelection(Options.Precision).Choose(Options.Index);

  TValidationDiagnosis Diagnosis;
  const TReportLine Verdict = RunValidation(Options.Precision, Session.Context(), &Diagnosis);
  std::printf("%s\n", Verdict.Format().c_str());
  if (!Verdict.Passed) std::fprintf(stderr, "%s: %s\n", Options.Name.c_str(), DescribeFailure(Diagnosis).c_str());
  return Verdict.Passed ? 0 : 1;
}

}  // namespace

const TCliCommand ValidateCommand = {"validate", "vemrix-cli validate PRECISION NAME [--no-wait]",
                                     RunValidate, CheckArgumentsWith<TValidateOptions, ParseValidateArguments>};
