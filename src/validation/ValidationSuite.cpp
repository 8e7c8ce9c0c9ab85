#include "validation/ValidationSuite.h"

#include <chrono>
#include <cstdint>
#include <type_traits>

#include "candidates/CandidateRegistry.h"
#include "candidates/PortableScheme.h"
#include "candidates/ruv/VemrixRUVUnit.h"
#include "numeric/FloatingPointControl.h"
#include "platform/FaultGuard.h"

// A processor fault inside a candidate or a comparison may jump back to a fault guard further
// up, abandoning the frames in between without unwinding them: no sub-test holds an object
// with a destructor while it calls the candidate or compares.

namespace {

template <class TPolar>
constexpr const TValidationConstants<TFieldOf<TPolar>>& ConstantsOf = ValidationConstants<PrecisionOf<TPolar>>;

// The candidate of the precision, read from its selection variable at every call.
template <class TPolar>
void CallSelectedCandidate(const TPolar& X, const TPolar& Y, TPolar& Z)
{
  SelectedFunction<PrecisionOf<TPolar>>()(X, Y, Z);
}

template <class TPolar>
TPolarComplexE Widened(const TPolar& V)
{
  return {V.Amplitude, V.Phase};
}

// The extended Vemrix_RUV_Pas_1, called directly. For a narrower candidate the inputs are
// widened exactly into XE and YE, and each field of the extended result ZE is stored into
// Zref rounded to the candidate's type by the rounding control in force.
template <class TPolar>
void CallReference(const TPolar& X, const TPolar& Y, TPolar& Zref)
{
  if constexpr (std::is_same_v<TPolar, TPolarComplexE>) {
    Vemrix_RUV_Pas_1E(X, Y, Zref);
  } else {
    const TPolarComplexE XE = Widened(X), YE = Widened(Y);
    TPolarComplexE ZE;
    Vemrix_RUV_Pas_1E(XE, YE, ZE);
    X87Store(Zref.Amplitude, ZE.Amplitude);
    X87Store(Zref.Phase, ZE.Phase);
  }
}

// The notes a diagnosis takes, when the caller asked for one.
template <class TPolar>
void NoteInputs(TValidationDiagnosis* Diagnosis, const TPolar& X, const TPolar& Y)
{
  if (!Diagnosis) return;
  Diagnosis->HasInputs = true;
  Diagnosis->X = Widened(X);
  Diagnosis->Y = Widened(Y);
  Diagnosis->HasResult = false;
}

template <class TPolar>
void NoteExpected(TValidationDiagnosis* Diagnosis, const TPolar& Expected)
{
  if (Diagnosis) Diagnosis->Expected = Widened(Expected);
}

template <class TPolar>
void NoteResult(TValidationDiagnosis* Diagnosis, const TPolar& Z)
{
  if (!Diagnosis) return;
  Diagnosis->HasResult = true;
  Diagnosis->Result = Widened(Z);
}

void NoteFailedComparison(TValidationDiagnosis* Diagnosis, const char* Field, long double Quotient,
                          long double Tolerance)
{
  if (!Diagnosis) return;
  Diagnosis->FailedField = Field;
  Diagnosis->Quotient = Quotient;
  Diagnosis->Tolerance = Tolerance;
}

void NoteChangedRegister(TValidationDiagnosis* Diagnosis, uint32_t Before, uint32_t After)
{
  if (!Diagnosis) return;
  Diagnosis->RegisterChanged = true;
  Diagnosis->Before = Before;
  Diagnosis->After = After;
}

// One field of a fixed case, judged with the candidate's own result as the divisor.
bool FixedFieldAccepted(long double Result, long double Expected, long double Tolerance, const char* Field,
                        TValidationDiagnosis* Diagnosis)
{
  const long double Quotient = RelativeError(Result, Expected, Result);
  if (FixedCaseAccepts(Quotient, Tolerance)) return true;
  NoteFailedComparison(Diagnosis, Field, Quotient, Tolerance);
  return false;
}

template <class TPolar>
bool FixedCaseAccepted(const TPolar& X, const TPolar& Y, const TPolar& Expected, TValidationDiagnosis* Diagnosis)
{
  const long double Tolerance = ConstantsOf<TPolar>.Tolerance;
  TPolar Z;
  NoteInputs(Diagnosis, X, Y);
  NoteExpected(Diagnosis, Expected);
  CallSelectedCandidate(X, Y, Z);
  NoteResult(Diagnosis, Z);
  return FixedFieldAccepted(Z.Amplitude, Expected.Amplitude, Tolerance, "Amplitude", Diagnosis) &&
         FixedFieldAccepted(Z.Phase, Expected.Phase, Tolerance, "Phase", Diagnosis);
}

template <class TPolar>
bool CheckFixedCases(TValidationDiagnosis* Diagnosis)
{
  // The expected results 1, 2 and 3 are single constants, exact in every precision.
  constexpr float One = 1, Two = 2, Three = 3;
  return FixedCaseAccepted<TPolar>({One, One}, {One, One}, {Two, One}, Diagnosis) &&
         FixedCaseAccepted<TPolar>({0, One}, {Two, Three}, {Two, Three}, Diagnosis);
}

// The loop condition of every sweep field: Field < L / F, the quotient formed anew in an x87
// register each time.
template <class P>
bool BelowSweepLimit(const P& Field, const TValidationConstants<P>& Constants)
{
  return X87Greater(X87Divide(Constants.SweepLimit, Constants.SweepFactor), Field);
}

// Field := Field · F, the product rounded to the field's type when it is stored back.
template <class P>
void NextSweepValue(P& Field, const TValidationConstants<P>& Constants)
{
  X87Store(Field, static_cast<long double>(Field) * static_cast<long double>(Constants.SweepFactor));
}

// One field of a sweep combination, judged with the reference as the divisor.
bool SweepFieldAccepted(long double Reference, long double Result, long double Tolerance, const char* Field,
                        TValidationDiagnosis* Diagnosis)
{
  const long double Quotient = RelativeError(Reference, Result, Reference);
  if (!SweepRejects(Quotient, Tolerance)) return true;
  NoteFailedComparison(Diagnosis, Field, Quotient, Tolerance);
  return false;
}

template <class TPolar>
bool SweepCombinationAccepted(const TPolar& X, const TPolar& Y, TValidationDiagnosis* Diagnosis)
{
  const long double Tolerance = ConstantsOf<TPolar>.Tolerance;
  TPolar Zref, Z;
  NoteInputs(Diagnosis, X, Y);
  CallReference(X, Y, Zref);
  NoteExpected(Diagnosis, Zref);
  CallSelectedCandidate(X, Y, Z);
  NoteResult(Diagnosis, Z);
  if (X87Equal(Zref.Amplitude, 0) || X87Equal(Zref.Phase, 0)) return true;
  return SweepFieldAccepted(Zref.Amplitude, Z.Amplitude, Tolerance, "Amplitude", Diagnosis) &&
         SweepFieldAccepted(Zref.Phase, Z.Phase, Tolerance, "Phase", Diagnosis);
}

// Four nested loops, outermost first: Y.Phase, Y.Amplitude, X.Phase, X.Amplitude.
template <class TPolar>
bool CheckSweep(TValidationDiagnosis* Diagnosis)
{
  const auto& C = ConstantsOf<TPolar>;
  TPolar X, Y;
  for (Y.Phase = C.SweepStart; BelowSweepLimit(Y.Phase, C); NextSweepValue(Y.Phase, C))
    for (Y.Amplitude = C.SweepStart; BelowSweepLimit(Y.Amplitude, C); NextSweepValue(Y.Amplitude, C))
      for (X.Phase = C.SweepStart; BelowSweepLimit(X.Phase, C); NextSweepValue(X.Phase, C))
        for (X.Amplitude = C.SweepStart; BelowSweepLimit(X.Amplitude, C); NextSweepValue(X.Amplitude, C))
          if (!SweepCombinationAccepted(X, Y, Diagnosis)) return false;
  return true;
}

template <class TPolar>
bool CheckOverflow(TValidationDiagnosis* Diagnosis)
{
  const TFieldOf<TPolar> O = ConstantsOf<TPolar>.OverflowAmplitude;
  const TPolar X = {O, 0}, Y = {O, 0};
  TPolar Z;
  NoteInputs(Diagnosis, X, Y);
  try {
    RunGuarded([&] { CallSelectedCandidate(X, Y, Z); });
  } catch (...) {
    return true;  // any exception at all is the expected outcome
  }
  NoteResult(Diagnosis, Z);
  return false;
}

template <class TPolar>
bool CheckControlWord(TRunContext& Context, TValidationDiagnosis* Diagnosis)
{
  TSelectionModel& Precision = PrecisionSelection();
  TSelectionModel& Rounding = RoundingSelection();
  const int UserPrecision = Precision.Index(), UserRounding = Rounding.Index();
  const auto ChooseUserItems = [&] {
    Precision.Choose(UserPrecision);
    Rounding.Choose(UserRounding);
  };
  for (int P = 0; P < Precision.Count(); ++P) {
    Precision.Choose(P);
    for (int R = 0; R < Rounding.Count(); ++R) {
      Rounding.Choose(R);
      Context.View.RepaintNow();
      Context.Sleep(std::chrono::milliseconds(1000));
      const TPolar X = {0, 0}, Y = {0, 0};
      TPolar Z;
      if (Diagnosis) Diagnosis->PrecisionItem = P, Diagnosis->RoundingItem = R;
      const uint16_t Before = X87GetControlWord();
      CallSelectedCandidate(X, Y, Z);
      const uint16_t After = X87GetControlWord();
      if (After != Before) {
        NoteChangedRegister(Diagnosis, Before, After);
        ChooseUserItems();
        return false;
      }
    }
  }
  ChooseUserItems();
  return true;
}

template <class TPolar>
bool CheckMxcsr(TValidationDiagnosis* Diagnosis)
{
  if (!SseSupported) return true;
  const uint32_t Remembered = GetMxcsr();
  const TPolar X = {0, 0}, Y = {0, 0};
  TPolar Z;
  bool Unchanged = true;
  try {
    // The guard leaves MXCSR to this sub-test, which loads the remembered value on every way
    // out: a trap under unmasked SSE exceptions must not leave them unmasked.
    RunGuarded(
        [&] {
          for (uint32_t I = 0; I <= 0xFFFF && Unchanged; ++I) {
            if (Diagnosis) Diagnosis->Call = static_cast<int>(I);
            SetMxcsr(I & 0xFF80);
            const uint32_t Before = GetMxcsr();
            CallSelectedCandidate(X, Y, Z);
            const uint32_t After = GetMxcsr();
            if (After != Before) {
              Unchanged = false;
              NoteChangedRegister(Diagnosis, Before, After);
            }
          }
        },
        /*RestoreMxcsr=*/false);
  } catch (...) {
    SetMxcsr(Remembered);
    throw;
  }
  SetMxcsr(Remembered);
  return Unchanged;
}

}  // namespace

#define VEMRIX_SUB_TESTS(Name, Field, Suffix)                                                                       \
  bool CheckFixedCases##Suffix(TValidationDiagnosis* Diagnosis)                                                     \
  {                                                                                                                 \
    return CheckFixedCases<TPolarComplex##Suffix>(Diagnosis);                                                       \
  }                                                                                                                 \
  bool CheckSweep##Suffix(TValidationDiagnosis* Diagnosis) { return CheckSweep<TPolarComplex##Suffix>(Diagnosis); } \
  bool CheckOverflow##Suffix(TValidationDiagnosis* Diagnosis)                                                       \
  {                                                                                                                 \
    return CheckOverflow<TPolarComplex##Suffix>(Diagnosis);                                                         \
  }                                                                                                                 \
  bool CheckControlWord##Suffix(TRunContext& Context, TValidationDiagnosis* Diagnosis)                              \
  {                                                                                                                 \
    return CheckControlWord<TPolarComplex##Suffix>(Context, Diagnosis);                                             \
  }                                                                                                                 \
  bool CheckMxcsr##Suffix(TValidationDiagnosis* Diagnosis) { return CheckMxcsr<TPolarComplex##Suffix>(Diagnosis); }
VEMRIX_PRECISIONS(VEMRIX_SUB_TESTS)
#undef VEMRIX_SUB_TESTS
