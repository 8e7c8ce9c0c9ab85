// vemrix-cli validate: the validation run of one candidate, as its button in the window runs
// it. Prints the validation line to standard output and, when the candidate fails, which
// sub-test failed and why to standard error. Exit code 0 when it passed, 1 when it failed.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "candidates/CandidateRegistry.h"
#include "numeric/FloatingPointControl.h"
#include "report/RunContext.h"
#include "validation/ValidationRuns.h"

namespace {

struct TValidateOptions {
  TCandidateArguments Candidate;
  bool NoWait = false;
};

int RunValidate(const TValidateOptions& Options)
{
  // What the window's creation does before any run: SSE detection and the three selections.
  DetectSseSupport();
  SelectExtendedFunction();
  SelectDoubleFunction();
  SelectSingleFunction();
  FunctionSelection(Options.Candidate.Precision).Choose(Options.Candidate.Index);

  TReportModel Report;
  TSilentRunView View;
  std::vector<std::string> ReportFileLines;
  TRunContext Context{Report, View, ReportFileLines, "", "", {}};
  // The waits of the control-word sub-test only let a watching user follow it.
  if (Options.NoWait) Context.Sleep = [](std::chrono::milliseconds) {};

  TValidationDiagnosis Diagnosis;
  const bool Passed = RunValidation(Options.Candidate.Precision, Context, &Diagnosis);
  std::printf("%s\n", Report.Line(Report.Count() - 1).c_str());
  if (!Passed) std::fprintf(stderr, "%s: %s\n", Options.Candidate.Name.c_str(), DescribeFailure(Diagnosis).c_str());
  return Passed ? 0 : 1;
}

TCommandActions DefineValidate(CLI::App& Command)
{
  auto Options = std::make_shared<TValidateOptions>();
  Options->Candidate.Define(Command);
  Command.add_flag("--no-wait", Options->NoWait,
                   "Skip the waits of the x87 control-word sub-test, which only let a watching user follow it");
  SetCommandFooter(
      Command,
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
