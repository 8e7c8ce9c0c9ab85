// What the validation tests share: the sub-tests and selection variable of each precision
// behind one name, so that a test is written once for the three; a run context over a
// recording view whose waits return at once; and the outcome of a sub-test that may raise.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "RecordingRunView.h"
#include "X87TestSupport.h"
#include "candidates/CandidateRegistry.h"
#include "candidates/PortableScheme.h"
#include "candidates/ruv/VemrixRUVUnit.h"
#include "platform/FaultGuard.h"
#include "session/Session.h"
#include "validation/ValidationSuite.h"

// What the precision description says of TPolar's precision, under the names the tests use.
template <class TPolar>
struct TPrecisionDescription {
  using TFunc = TVemrixFuncOf<TPolar>;
  static constexpr TPrecision Precision = PrecisionOf<TPolar>;
  static constexpr const auto& Constants = ValidationConstants<Precision>;
  static TFunc& Selected() { return SelectedFunction<Precision>(); }
};

// The validation's own entry points of each precision, and its reference.
template <class TPolar>
struct TPrecisionUnderTest;

#define VEMRIX_PRECISION_UNDER_TEST(Name, Field, Suffix)                                             \
  template <>                                                                                        \
  struct TPrecisionUnderTest<TPolarComplex##Suffix> : TPrecisionDescription<TPolarComplex##Suffix> { \
    static constexpr TFunc ReferenceOfPrecision = Vemrix_RUV_Pas_1##Suffix;                          \
    static bool FixedCases(TValidationDiagnosis* D = nullptr) { return CheckFixedCases##Suffix(D); } \
    static bool Sweep(TValidationDiagnosis* D = nullptr) { return CheckSweep##Suffix(D); }           \
    static bool Overflow(TValidationDiagnosis* D = nullptr) { return CheckOverflow##Suffix(D); }     \
    static bool ControlWord(TRunContext& C, TValidationDiagnosis* D = nullptr)                       \
    {                                                                                                \
      return CheckControlWord##Suffix(C, D);                                                         \
    }                                                                                                \
    static bool Mxcsr(TValidationDiagnosis* D = nullptr) { return CheckMxcsr##Suffix(D); }           \
  };
VEMRIX_PRECISIONS(VEMRIX_PRECISION_UNDER_TEST)
#undef VEMRIX_PRECISION_UNDER_TEST

using TPrecisions = TEachPrecision<testing::Types>::TPolars;

// The reference result as the sweep forms it for a candidate of TPolar: the extended
// Vemrix_RUV_Pas_1 on the widened inputs, each field rounded to TPolar's type.
template <class TPolar>
TPolar SweepReference(const TPolar& X, const TPolar& Y)
{
  const TPolarComplexE XE = {X.Amplitude, X.Phase}, YE = {Y.Amplitude, Y.Phase};
  TPolarComplexE ZE;
  Vemrix_RUV_Pas_1E(XE, YE, ZE);
  TPolar Z;
  X87Store(Z.Amplitude, ZE.Amplitude);
  X87Store(Z.Phase, ZE.Phase);
  return Z;
}

// The values every sweep field takes, in order: from the start value, times F rounded to the
// field's type, while below L / F.
template <class TPolar>
std::vector<TFieldOf<TPolar>> SweepValues()
{
  const auto& C = TPrecisionUnderTest<TPolar>::Constants;
  std::vector<TFieldOf<TPolar>> Values;
  for (long double V = C.SweepStart; V < static_cast<long double>(C.SweepLimit) / C.SweepFactor;
       V = X87Hold<TFieldOf<TPolar>>(V * C.SweepFactor))
    Values.push_back(static_cast<TFieldOf<TPolar>>(V));
  return Values;
}

// "passed", "failed", or the message of the exception the sub-test raised. A processor fault
// outside a guard would end the test program, so the sub-test runs inside one.
template <class TSubTestCall>
std::string Outcome(TSubTestCall&& SubTest)
{
  bool Passed = false;
  try {
    RunGuarded([&] { Passed = SubTest(); });
  } catch (const std::exception& Error) {
    return Error.what();
  }
  return Passed ? "passed" : "failed";
}

// Starts as the main window does, with the current candidate of every precision that of its
// list's first item, and leaves the selections, the x87 unit and SseSupported as a test
// program starts, whatever a test made of them.
class TValidationTest : public TStartStateTest {
 protected:
  void SetUp() override { SelectFirstCandidates(); }
  void TearDown() override
  {
    TStartStateTest::TearDown();
    SelectFirstCandidates();
    SseSupported = false;
  }

  // "repaint P R" or "wait P R": what a watching user sees happen, with the items that the
  // precision and rounding selections show at that moment.
  static std::string Step(const char* What)
  {
    return std::string(What) + ' ' + std::to_string(PrecisionSelection().Index()) + ' ' +
           std::to_string(RoundingSelection().Index());
  }

  class TStepRecordingView final : public TRecordingRunView {
   public:
    explicit TStepRecordingView(std::vector<std::string>& Steps) : Steps(Steps) {}
    void RepaintNow() override
    {
      TRecordingRunView::RepaintNow();
      Steps.push_back(Step("repaint"));
    }

   private:
    std::vector<std::string>& Steps;
  };

  // The waits of the control-word sub-test return at once, each recorded as a step.
  TSessionSetup WaitsRecorded()
  {
    TSessionSetup Setup;
    Setup.Sleep = [this](std::chrono::milliseconds Duration) {
      Waits.push_back(Duration);
      Steps.push_back(Step("wait"));
    };
    return Setup;
  }

  // Every repaint and every wait, in order.
  std::vector<std::string> Steps;
  TStepRecordingView View{Steps};
  std::vector<std::chrono::milliseconds> Waits;
  TSession Session{View, WaitsRecorded()};
  TReportModel& Report = Session.Report();
  TRunContext& Context = Session.Context();
  std::vector<std::string>& ReportFileLines = Context.ReportFileLines;
};

// Raises the invalid-operation exception, as a candidate that computes √-1 would.
inline void RaiseInvalidOperation() { asm volatile("fld1\n\tfchs\n\tfsqrt\n\tfstp %%st(0)\n\tfwait" : : : "st"); }
