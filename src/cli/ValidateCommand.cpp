// vemrix-cli validate: the validation run of one candidate, as its button in the window runs
// it. Prints the validation line to standard output and, when the candidate fails, which
// sub-test failed and why to standard error. Exit code 0 when it passed, 1 when it failed.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "candidates/CandidateRegistry.h"
#include "cli/CliCommands.h"
#include "session/Session.h"
#include "validation/ValidationRuns.h"

namespace {

struct TValidateOptions {
  TCandidateArguments Candidate;
  bool NoWait = false;
};

int RunValidate(const TValidateOptions& Options)
{
  TSilentRunView View;
  TSessionSetup Setup;
  // The waits of the control-word sub-test only let a watching user follow it.
  if (Options.NoWait) Setup.Sleep = [](std::chrono::milliseconds) {};
  TSession Session(View, std::move(Setup));
  if (!StartSession(ValidateCommand, Session)) return 1;
  FunctionSelection(Options.Candidate.Precision).Choose(Options.Candidate.Index);

  TValidationDiagnosis Diagnosis;
  const TReportLine Verdict = RunValidation(Options.Candidate.Precision, Session.Context(), &Diagnosis);
  std::printf("%s\n", Verdict.Format().c_str());
  if (!Verdict.Passed)
    std::fprintf(stderr, "%s: %s\n", Options.Candidate.Name.c_str(), DescribeFailure(Diagnosis).c_str());
  return Verdict.Passed ? 0 : 1;
}

TCommandActions DefineValidate(CLI::App& Command)
{
  auto Options = std::make_shared<TValidateOptions>();
  Options->Candidate.Define(Command);
  Command.add_flag("--no-wait", Options->NoWait,
                   "Skip the waits of the x87 control-word sub-test, which only let a watching user follow it");
  SetCommandFooter(Command,
                   "Runs the five sub-tests of the precision in order (fixed cases, sweep against the "
                   "reference, overflow, x87 control word, MXCSR) and stops at the first failure.\n"
                   "Output: the validation line, tab-separated: name, precision, alignment digit (entry "
                   "address modulo 16), Passed or Failed; for a failure, the sub-test and why on standard "
                   "error.",
                   "the candidate failed");
  return {[Options] { return Options->Candidate.Check(); }, [Options] { return RunValidate(*Options); }};
}

}  // namespace

const TCliCommand ValidateCommand = {"validate", "Validate one candidate as its button in the window does",
                                     DefineValidate};
