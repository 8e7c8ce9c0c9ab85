// Why a validation failed, for a user who asks (vemrix-cli validate). The sub-tests fill it
// in only when they are given one; it never changes what they return.
#pragma once

#include <cstdint>
#include <string>

#include "numeric/ComplexDataTypesUnit.h"
#include "report/ReportLine.h"

enum class TSubTest { FixedCases, Sweep, Overflow, ControlWord, Mxcsr };

// "fixed cases", "reference sweep", "overflow", "x87 control word", "MXCSR".
const char* SubTestName(TSubTest SubTest);

struct TValidationDiagnosis {
  // The sub-test that was running when the validation ended.
  TSubTest SubTest = TSubTest::FixedCases;
  // The message of the exception that ended it; empty when a sub-test returned false.
  std::string ExceptionMessage;

  // Fixed cases, sweep and overflow: the inputs of the last call, widened exactly, and what
  // its result was judged against (the expected result or the reference's).
  bool HasInputs = false;
  TPolarComplexE X{}, Y{}, Expected{};
  // The result of the last call, once the call has returned.
  bool HasResult = false;
  TPolarComplexE Result{};
  // The comparison that failed: "Amplitude" or "Phase", its quotient q and the tolerance T
  // it was judged against.
  const char* FailedField = nullptr;
  long double Quotient = 0;
  long double Tolerance = 0;

  // Control-word and MXCSR sub-tests: the setting of the last call (the items of the
  // precision and rounding selections, or the MXCSR value loaded before call number Call),
  // and, when that call changed the register, its value before and after the call.
  int PrecisionItem = -1, RoundingItem = -1;
  int Call = -1;
  bool RegisterChanged = false;
  uint32_t Before = 0, After = 0;
};

// Why the validation failed: the sub-test's name, and as the message the exception that ended
// it, where the sub-test stood and what failed in it.
TFailureReason ReasonOf(const TValidationDiagnosis& Diagnosis);
