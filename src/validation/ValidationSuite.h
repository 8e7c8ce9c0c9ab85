// The validation test suite: five sub-tests per precision that decide whether the candidate
// currently selected for that precision behaves acceptably. Each calls the candidate only
// through its selection variable (VemrixFuncE, VemrixFuncD, VemrixFuncS) and returns true
// (passed) or false (failed). An exception raised by the candidate or by a comparison (a NaN,
// a zero divisor) leaves the sub-test; only the overflow sub-test catches one, the one it
// expects. Sub-tests 1 to 3 run under the precision and rounding the user has chosen.
#pragma once

#include "numeric/Precision.h"
#include "report/RunContext.h"
#include "validation/ValidationArithmetic.h"
#include "validation/ValidationDiagnosis.h"

// The constants of one precision, as its description gives them.
template <TPrecision P>
inline constexpr const TValidationConstants<typename TPrecisionTraits<P>::TField>& ValidationConstants =
    TPrecisionTraits<P>::Validation;

// A fixed-case field is accepted only when q < T; q = T fails.
inline bool FixedCaseAccepts(long double Quotient, long double Tolerance) { return X87Greater(Tolerance, Quotient); }

// A sweep comparison fails only when q > T; q = T passes.
inline bool SweepRejects(long double Quotient, long double Tolerance) { return X87Greater(Quotient, Tolerance); }

// The five sub-tests of each precision, named by its suffix (CheckFixedCasesE, CheckSweepD,
// CheckMxcsrS, ...):
//
// Sub-test 1, CheckFixedCases: (1, 1) + (1, 1) must give (2, 1) and (0, 1) + (2, 3) must give
// (2, 3), each field within q = |Z - expected| / |Z| < T.
//
// Sub-test 2, CheckSweep: every combination of the four input fields over the sweep values (44
// each for extended and double, 38 for single) against the extended Vemrix_RUV_Pas_1, called
// directly: a field fails when q = |Zref - Z| / |Zref| > T. Combinations whose reference
// amplitude or phase is zero are skipped.
//
// Sub-test 3, CheckOverflow: (O, 0) + (O, 0) must raise an exception; returning normally
// fails. A caught processor fault leaves the x87 unit reinitialised under the standing control
// word.
//
// Sub-test 4, CheckControlWord: under each of the twelve precision and rounding combinations,
// chosen through the two selections with a repaint of Context.View and a wait of one second
// each, a call with zero inputs must leave the x87 control word as it was. Passing or failing,
// the user's items are chosen again at the end; after an exception inside the candidate the
// selections keep the combination it arose under.
//
// Sub-test 5, CheckMxcsr, only when SseSupported: 65,536 calls with zero inputs, call i under
// MXCSR i AND 0xFF80, must each leave MXCSR as it was. MXCSR is loaded with the value found at
// the start on every way out, an SSE trap inside the candidate included.
#define VEMRIX_SUB_TESTS(Name, Field, Suffix)                                                     \
  bool CheckFixedCases##Suffix(TValidationDiagnosis* Diagnosis = nullptr);                        \
  bool CheckSweep##Suffix(TValidationDiagnosis* Diagnosis = nullptr);                             \
  bool CheckOverflow##Suffix(TValidationDiagnosis* Diagnosis = nullptr);                          \
  bool CheckControlWord##Suffix(TRunContext& Context, TValidationDiagnosis* Diagnosis = nullptr); \
  bool CheckMxcsr##Suffix(TValidationDiagnosis* Diagnosis = nullptr);
VEMRIX_PRECISIONS(VEMRIX_SUB_TESTS)
#undef VEMRIX_SUB_TESTS
