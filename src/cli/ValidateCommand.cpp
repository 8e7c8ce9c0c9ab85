// vemrix-cli validate: the validation runs of the chosen candidates, each as its button in the
// window runs it, every verdict with the reason of a failure, and the count of both.
#include "cli/ValidateCommand.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "cli/CommandOutput.h"
#include "cli/ProgressMeter.h"
#include "session/Session.h"
#include "validation/ValidationRuns.h"

namespace {

// Filled by CLI11 during parsing, then read by the check and run actions of DefineValidate.
struct TValidateOptions {
  TCandidateChoice Candidates;
  bool NoWait = false;
  TOutputOptions Output;
};

// Validates the chosen candidates one after another and writes all verdicts at the end. A failed
// candidate does not stop the loop; it makes the exit code 1 once the results are written.
int RunValidate(const TValidateOptions& Options)
{
  // Checked first, so that a long run is not spent on results that cannot be written.
  if (!CheckOutputPlaces(ValidateCommand, Options.Output)) return 1;
  TSilentRunView View;
  TSessionSetup Setup;
  // The waits of the control-word sub-test only let a watching user follow it.
  if (Options.NoWait) Setup.Sleep = [](std::chrono::milliseconds) {};
  // View is declared before the session that uses it and so is destroyed after it. Setup is moved
  // from here, so changes to it belong above this line.
  TSession Session(View, std::move(Setup));
  if (!StartSession(ValidateCommand, Session)) return 1;

  std::vector<TReportLine> Verdicts;
  // One unit is one candidate, so the total is the number chosen, and the loop advances by 1 after
  // each verdict.
  TProgressMeter Progress =
      ProgressOnStandardError(Options.Candidates.Chosen.size(), CountedProgress("validate", "candidates"));
  for (const TChosenCandidate& Candidate : Options.Candidates.Chosen) {
    // RunValidation is told the precision but not the index, so the candidate has to be selected
    // beforehand. The selection is not put back afterwards: the last candidate chosen in a
    // precision stays selected.
    FunctionSelection(Candidate.Precision).Choose(Candidate.Index);
    Verdicts.push_back(RunValidation(Candidate.Precision, Session.Context()));
    Progress.Advance(1);
  }
  // Ends the progress display with its closing line before the results are written, so that the
  // two do not run together on a terminal.
  Progress.Finish();
  // A failure to write gives 1 even if all candidates passed.
  if (!WriteResults(ValidateCommand, Options.Output, ValidationResults(Verdicts))) return 1;
  return std::all_of(Verdicts.begin(), Verdicts.end(), [](const TReportLine& V) { return V.Passed; }) ? 0 : 1;
}

TCommandActions DefineValidate(CLI::App& Command)
{
  // Shared by both actions returned below, which run after this function has ended; the options
  // bound here must not move in the meantime.
  auto Options = std::make_shared<TValidateOptions>();
  Options->Candidates.Define(Command);
  Command.add_flag("--no-wait", Options->NoWait,
                   "Skip the waits of the x87 control-word sub-test, which only let a watching user follow it");
  Options->Output.Define(Command);
  SetCommandFooter(
      Command,
      "Runs the five sub-tests of each chosen candidate's precision in order (fixed cases, sweep against the "
      "reference, overflow, x87 control word, MXCSR) and stops at the first failure.\n"
      "Output (table): a line per candidate with precision, name, alignment digit (entry address modulo 16), "
      "Passed or Failed, and for a failure the sub-test and why (the input, the quotient q and the tolerance "
      "T, or the exception); then 'N passed, M failed'.\n"
      "CSV and JSON: the fields precision, name, alignment_digit, verdict and reason (null when passed, else "
      "subtest and message; in CSV the columns reason.subtest and reason.message).",
      "a candidate failed, or --out could not be written");
  // The check action looks at the candidate choice separately, before a session is needed.
  return {[Options] { return Options->Candidates.Check(); }, [Options] { return RunValidate(*Options); }};
}

}  // namespace

// Turns verdicts into one table and a summary line, without running anything or touching the
// session. Rows keep the order of Verdicts.
TOutputDocument ValidationResults(const std::vector<TReportLine>& Verdicts)
{
  TOutputDocument Results = {.Title = "Validation results"};
  // This reference points into Results.Tables, so adding another table while it is in use could
  // leave it dangling.
  TTable& Table = Results.Tables.emplace_back();
  Table.Fields = {{"precision", "Precision"},
                  {"name", "Name"},
                  {"alignment_digit", "Digit"},
                  {"verdict", "Verdict"},
                  {.Key = "reason", .Caption = "Reason", .Parts = {"subtest", "message"}}};
  int Passed = 0;
  for (const TReportLine& Verdict : Verdicts) {
    // Left empty for a passed candidate, which the output shows as null; a failure fills the two
    // parts named in the reason field.
    TRecord Reason;  // null
    if (Verdict.Reason) Reason = {{"subtest", Verdict.Reason->SubTest}, {"message", Verdict.Reason->Message}};
    Table.Records.push_back({{"precision", PrecisionWord(Verdict.Precision)},
                             {"name", Verdict.Name},
                             {"alignment_digit", Verdict.AlignmentDigit},
                             {"verdict", Verdict.Passed ? "Passed" : "Failed"},
                             {"reason", std::move(Reason)}});
    // The bool adds 1 or 0.
    Passed += Verdict.Passed;
  }
  // Whatever did not pass counts as failed: 5 verdicts with 3 passed give "3 passed, 2 failed",
  // and an empty list gives "0 passed, 0 failed".
  Results.Summary = {std::to_string(Passed) + " passed, " + std::to_string(Verdicts.size() - Passed) + " failed"};
  return Results;
}

const TCliCommand ValidateCommand = {"validate", "Validate candidates as their buttons in the window do",
                                     DefineValidate};
