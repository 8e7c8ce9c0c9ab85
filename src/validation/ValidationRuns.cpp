#include "validation/ValidationRuns.h"

#include <exception>
#include <string>

#include "platform/FaultGuard.h"
#include "report/ReportFile.h"
#include "validation/ValidationSuite.h"

namespace {

// A diagnosis starts afresh with each sub-test, so that it never shows an earlier one's values.
void Enter(TValidationDiagnosis* Diagnosis, TSubTest SubTest)
{
  if (!Diagnosis) return;
  *Diagnosis = TValidationDiagnosis();
  Diagnosis->SubTest = SubTest;
}

// The sub-tests in their order; the first that fails ends the sequence.
bool PassesSuite(const TValidationSuite& Suite, TRunContext& Context, TValidationDiagnosis* Diagnosis)
{
  Enter(Diagnosis, TSubTest::FixedCases);
  if (!Suite.FixedCases(Diagnosis)) return false;
  Enter(Diagnosis, TSubTest::Sweep);
  if (!Suite.Sweep(Diagnosis)) return false;
  Enter(Diagnosis, TSubTest::Overflow);
  if (!Suite.Overflow(Diagnosis)) return false;
  Enter(Diagnosis, TSubTest::ControlWord);
  if (!Suite.ControlWord(Context, Diagnosis)) return false;
  Enter(Diagnosis, TSubTest::Mxcsr);
  return Suite.Mxcsr(Diagnosis);
}

void NoteException(TValidationDiagnosis* Diagnosis, const char* Message)
{
  if (Diagnosis) Diagnosis->ExceptionMessage = Message;
}

// Chooses every item of the precision's list in turn, the count read once, and validates it.
void ValidateEveryItem(TPrecision Precision, TRunContext& Context)
{
  TSelectionModel& Selection = FunctionSelection(Precision);
  const int Count = Selection.Count();
  for (int Index = 0; Index < Count && !Context.StopRequested(); ++Index) {
    Selection.Choose(Index);
    RunValidation(Precision, Context);
    Context.View.RepaintNow();
  }
}

}  // namespace

TValidationSuite& ValidationSuite(TPrecision Precision)
{
#define VEMRIX_SUITE(Name, Field, Suffix) \
  {CheckFixedCases##Suffix, CheckSweep##Suffix, CheckOverflow##Suffix, CheckControlWord##Suffix, CheckMxcsr##Suffix},
  static TPerPrecision<TValidationSuite> Suites = {{{VEMRIX_PRECISIONS(VEMRIX_SUITE)}}};
#undef VEMRIX_SUITE
  return Suites[Precision];
}

TReportLine RunValidation(TPrecision Precision, TRunContext& Context, TValidationDiagnosis* Diagnosis)
{
  // The verdict carries its reason whether or not the caller asked for the details.
  TValidationDiagnosis OwnDiagnosis;
  if (!Diagnosis) Diagnosis = &OwnDiagnosis;
  const TRunButton Button = ValidateButton(Precision);
  std::string Name, Digit;
  bool Passed = false;
  try {
    Context.View.SetButtonCaption(Button, RunningCaption);
    Context.View.SetLampColour(Blue);
    Context.View.RepaintNow();
    Name = FunctionSelection(Precision).SelectedText();
    Digit = CurrentAlignmentDigit(Precision);
    const TValidationSuite& Suite = ValidationSuite(Precision);
    // One guard around all five: a fault anywhere in them is recovered from here.
    RunGuarded([&] { Passed = PassesSuite(Suite, Context, Diagnosis); });
  } catch (const std::exception& Error) {
    Passed = false;
    NoteException(Diagnosis, Error.what());
  } catch (...) {
    Passed = false;
    NoteException(Diagnosis, "unknown exception");
  }
  Context.View.SetLampColour(Passed ? Green : Red);
  TReportLine Verdict = TReportLine::Validation(Name, Precision, Digit, Passed);
  if (!Passed) Verdict.Reason = ReasonOf(*Diagnosis);
  Context.Report.Append(Verdict);
  Context.View.SetButtonCaption(Button, IdleCaption(Button));
  return Verdict;
}

#define VEMRIX_VALIDATE(Name, Field, Suffix) \
  void Validate##Name(TRunContext& Context) { RunValidation(TPrecision::Name, Context); }
VEMRIX_PRECISIONS(VEMRIX_VALIDATE)
#undef VEMRIX_VALIDATE

void ValidateAll(TRunContext& Context)
{
  // A file that cannot take the section is better known now than after minutes of checks.
  CheckFileCanBeReplaced(Context.ValidationFileName, *Context.FileCalls);
  Context.View.SetButtonCaption(TRunButton::ValidateAll, RunningCaption);
  Context.View.RepaintNow();
  for (TPrecision Precision : AllPrecisions) ValidateEveryItem(Precision, Context);
  Context.View.SetButtonCaption(TRunButton::ValidateAll, IdleCaption(TRunButton::ValidateAll));
  if (Context.StopRequested()) return;
  const TReportSectionHeader Header = Context.SectionHeader("validation");
  AppendReportSection(Context.ValidationFileName, Header.Line1(), Header.Line2(), Context.Report,
                      Context.ReportFileLines, *Context.FileCalls);
}
