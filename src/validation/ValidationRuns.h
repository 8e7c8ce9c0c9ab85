// The validation runs the user starts: one per precision, turning the five sub-tests of the
// currently selected candidate into the status lamp and one report line, and Validate All,
// which runs every candidate of every list and appends a section to the validation file.
#pragma once

#include "candidates/CandidateRegistry.h"
#include "report/ReportLine.h"
#include "report/RunContext.h"
#include "validation/ValidationDiagnosis.h"

// The five sub-tests of one precision, in their calling order.
struct TValidationSuite {
  bool (*FixedCases)(TValidationDiagnosis*);
  bool (*Sweep)(TValidationDiagnosis*);
  bool (*Overflow)(TValidationDiagnosis*);
  bool (*ControlWord)(TRunContext&, TValidationDiagnosis*);
  bool (*Mxcsr)(TValidationDiagnosis*);
};

// The sub-tests the validation runs call: those of the precision (CheckFixedCasesE, ...),
// unless a test has put stand-ins here.
TValidationSuite& ValidationSuite(TPrecision Precision);

// The validation run of the candidate selected for Precision. Shows "Running" on the
// precision's button and a blue lamp, takes the candidate's name (the selected item's text)
// and alignment digit, runs the five sub-tests in order up to the first that fails, and
// appends the line name, precision word, digit, "Passed" or "Failed" (tab-separated) to the
// report; the lamp turns green or red and the button gets its idle caption back. Any
// exception, a processor fault inside the candidate included, ends the run with a "Failed"
// line; a fault leaves the x87 unit reinitialised under the standing control word.
// Diagnosis, when given, learns which sub-test failed and why. Returns the line it appended,
// with the reason of a failure.
TReportLine RunValidation(TPrecision Precision, TRunContext& Context, TValidationDiagnosis* Diagnosis = nullptr);

// ValidateExtended, ValidateDouble, ValidateSingle: the run of the precision.
#define VEMRIX_VALIDATE(Name, Field, Suffix) void Validate##Name(TRunContext& Context);
VEMRIX_PRECISIONS(VEMRIX_VALIDATE)
#undef VEMRIX_VALIDATE

// Chooses every item of the extended, then the double, then the single function selection
// in turn, validating each with a repaint after each; then appends the section (the two
// header lines of the "validation" job, every report line, an empty line) to
// Context.ValidationFileName. A file error propagates to the caller; the caption of the
// Validate All button is back on its idle text by then. A file that could not be written
// raises that error before the first candidate runs. A stop request ends the walk at the
// next candidate and leaves the file alone.
void ValidateAll(TRunContext& Context);
