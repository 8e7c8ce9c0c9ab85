// What every routine promises its caller besides the result: callee-saved registers, the x87
// control word and MXCSR left alone, the register stack it ends with, and where its
// floating-point traps surface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "RoutineTable.h"
#include "X87TestSupport.h"
#include "platform/FaultGuard.h"

extern "C" uint32_t CallWithCalleeSavedPatterns(const void* Routine, const void* A, const void* B, void* C);
extern "C" void ClobberR13();

namespace {

using X87RoutineContractTest = TStartStateTest;

// RectToPolarX87E/D discard im^2 by FFREE instead of popping it, and Vemrix_RUV_IA32_2 ends
// with them.
bool LeavesStackTopOneLower(const TRoutine& R)
{
  return R.Precision != TPrecision::Single &&
         (R.Name == "RectToPolarX87E" || R.Name == "RectToPolarX87D" || R.Name == "Vemrix_RUV_IA32_2");
}

uint32_t CallThroughHarness(const TRoutine& R, const TRecord& A, const TRecord& B, TRecord& C)
{
  if (R.Kind == TRoutineKind::Candidate) return CallWithCalleeSavedPatterns(R.Entry, &A, &B, &C);
  return CallWithCalleeSavedPatterns(R.Entry, &A, &C, nullptr);
}

// Eight pushes need eight empty registers; a register left in use overflows the stack, an
// invalid operation that traps.
void PushAndPopEightValues()
{
  asm volatile(
      "fld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\t"
      "fstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)\n\t"
      "fstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)\n\tfwait"
      :
      :
      : "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
}

TEST(CalleeSavedHarnessTest, ReportsARoutineThatChangesACalleeSavedRegister)
{
  EXPECT_EQ(CallWithCalleeSavedPatterns(reinterpret_cast<const void*>(ClobberR13), nullptr, nullptr, nullptr), 1u << 3);
}

TEST_F(X87RoutineContractTest, EveryRoutineKeepsTheConventionAndEndsWithTheStackItDescribes)
{
  // A setting other than the start one, so that a routine restoring a fixed word would show.
  PrecisionSelection().Choose(1);
  RoundingSelection().Choose(2);
  const uint16_t ControlWord = X87GetControlWord();
  const uint32_t EntryMxcsr = GetMxcsr();
  const uint32_t Mxcsr = 0x7F80;  // all SSE exceptions masked, rounding toward zero

  for (const TRoutine& R : AllRoutines()) {
    SCOPED_TRACE(R.Symbol);
    const TRecord A = MakeRecord(R.Precision, 1.5L, 0.25L), B = MakeRecord(R.Precision, 2.5L, -3);
    TRecord First = {}, Again = {};
    RecoverX87();
    const unsigned TopBefore = X87StackTop(X87GetStatusWord());
    SetMxcsr(Mxcsr);
    const uint32_t Clobbered = CallThroughHarness(R, A, B, First);
    const uint32_t MxcsrAfter = GetMxcsr();
    SetMxcsr(EntryMxcsr);
    const TX87Environment Env = X87GetEnvironment();

    EXPECT_EQ(Clobbered, 0u) << "bit 0 RBX, 1 RBP, 2 R12 ... 5 R15";
    EXPECT_EQ(Env.ControlWord & 0xFFFF, ControlWord);
    EXPECT_EQ(MxcsrAfter, Mxcsr);
    EXPECT_EQ(Env.TagWord & 0xFFFF, 0xFFFFu) << "every register tagged empty";
    EXPECT_EQ(X87StackTop(Env.StatusWord), LeavesStackTopOneLower(R) ? (TopBefore + 7) % 8 : TopBefore);

    // x87 code after the routine still works, the routine itself included.
    EXPECT_NO_THROW(RunGuarded(PushAndPopEightValues));
    CallRoutine(R, A, B, Again);
    EXPECT_EQ(std::memcmp(&First, &Again, sizeof First), 0);
  }
}

// Runs the routine in a guard and tells where its trap surfaced: inside the routine, or only
// at the caller's next x87 instruction after it returned.
enum class TTrapPlace { None, InsideTheRoutine, AtTheCallersNextX87Instruction };

std::ostream& operator<<(std::ostream& Out, TTrapPlace Place)
{
  const char* const Names[] = {"no trap", "inside the routine", "at the caller's next x87 instruction"};
  return Out << Names[static_cast<int>(Place)];
}

struct TTrapOutcome {
  TTrapPlace Place;
  std::string Message;
};

TTrapOutcome RunAndLocateTrap(const TRoutine& R, const TRecord& A, const TRecord& B, TRecord& C, uint16_t ControlWord)
{
  static volatile bool Returned;
  Returned = false;
  // A flag the records' own conversions raised (a denormal Phase made in x87 code) would
  // become a pending trap under the unmasked word and go off at the routine's first x87
  // instruction, for a reason that is not the routine's.
  X87ClearExceptions();
  X87LoadControlWord(ControlWord);
  try {
    RunGuarded([&] {
      CallRoutine(R, A, B, C);
      Returned = true;
      asm volatile("fldz\n\tfstp %%st(0)" : : : "st");  // where a pending trap surfaces
    });
  } catch (const TProcessorFault& Fault) {
    return {Returned ? TTrapPlace::AtTheCallersNextX87Instruction : TTrapPlace::InsideTheRoutine, Fault.what()};
  }
  return {TTrapPlace::None, ""};
}

TEST_F(X87RoutineContractTest, AnOverflowTrapsInsideEveryRoutineThatCanOverflow)
{
  for (const TRoutine& R : AllRoutines()) {
    // A conversion to rectangular form cannot exceed its input's range.
    if (R.Name.starts_with("PolarToRectX87")) continue;
    SCOPED_TRACE(R.Symbol);
    const long double Huge = R.Precision == TPrecision::Extended ? 1.1e4932L
                             : R.Precision == TPrecision::Double ? 1.7e308L
                                                                 : 3.4e38L;
    // Candidates add (Huge, 0) to itself; the back conversion gets (Huge, Huge).
    const TRecord A = MakeRecord(R.Precision, Huge, R.Kind == TRoutineKind::Candidate ? 0 : Huge);
    const TRecord B = A;
    TRecord C = MakeRecord(R.Precision, 7, 7);
    const TTrapOutcome Outcome = RunAndLocateTrap(R, A, B, C, StartControlWord);
    EXPECT_EQ(Outcome.Place, TTrapPlace::InsideTheRoutine);
    EXPECT_EQ(Outcome.Message, "Floating point overflow");

    // A trapping store leaves its destination as it was. Only the narrow candidates that round
    // nothing but the results get as far as Z, and they write the Phase (0) first.
    const bool WritesPhaseFirst = R.Kind == TRoutineKind::Candidate && R.Precision != TPrecision::Extended &&
                                  Contains(RoundOnlyTheResults, R.Name);
    EXPECT_EQ(FirstField(C, R.Precision), 7);
    EXPECT_EQ(SecondField(C, R.Precision), WritesPhaseFirst ? 0 : 7);
  }
  EXPECT_EQ(ControlWordWithoutReservedBit(), StartControlWord);
  EXPECT_TRUE(X87AllRegistersEmpty());
}

// A phase of magnitude 2^63 or more is beyond FCOS, FSIN and FSINCOS: they leave it in ST0
// unreduced. The routines that take cosine and sine from FCOS and FSIN multiply it by the
// amplitude. FSINCOS also pushes nothing, so every routine built on it, in assembly or not,
// meets an empty register where the sine should be: a stack underflow, an invalid operation
// that traps under the program's control word before anything is stored, and when masked
// leaves a NaN and the register stack empty.
TEST_F(X87RoutineContractTest, APhaseBeyondTheTrigonometricRangeIsUsedUnreducedOrLacksItsSine)
{
  constexpr long double Pi = std::numbers::pi_v<long double>;
  const long double Root2 = std::sqrt(2.0L);
  const struct {
    const char* Where;
    long double XA, XP, YA, YP;
    long double Amplitude, Phase;  // of re = im = XA·XP + YA·YP
  } Cases[] = {{"in X", 1, 0x1p63L, 0, 0, Root2 * 0x1p63L, Pi / 4},
               {"in Y", 0, 0, 2, -0x1p64L, Root2 * 0x1p65L, -3 * Pi / 4}};
  const uint16_t InvalidMasked = StartControlWord | 0x0001;

  for (const TRoutine& R : AllRoutines()) {
    if (R.Name.starts_with("RectToPolarX87")) continue;  // no phase to take
    const bool UsesFsinAndFcos = Contains(HoldInPrecisionWithSinAndCos, R.Name);
    const long double Epsilon = R.Precision == TPrecision::Extended ? std::numeric_limits<long double>::epsilon()
                                : R.Precision == TPrecision::Double ? std::numeric_limits<double>::epsilon()
                                                                    : std::numeric_limits<float>::epsilon();
    for (const auto& Case : Cases) {
      if (R.Kind == TRoutineKind::Subroutine && Case.XP == 0) continue;  // one input only
      SCOPED_TRACE(R.Symbol + " " + Case.Where);
      const TRecord A = MakeRecord(R.Precision, Case.XA, Case.XP), B = MakeRecord(R.Precision, Case.YA, Case.YP);
      for (const uint16_t ControlWord : {StartControlWord, InvalidMasked}) {
        SCOPED_TRACE(ControlWord == StartControlWord ? "invalid operation unmasked" : "masked");
        TRecord C = MakeRecord(R.Precision, 7, 7);
        const TTrapOutcome Outcome = RunAndLocateTrap(R, A, B, C, ControlWord);
        const long double First = FirstField(C, R.Precision), Second = SecondField(C, R.Precision);
        if (UsesFsinAndFcos) {
          EXPECT_EQ(Outcome.Place, TTrapPlace::None) << Outcome.Message;
          EXPECT_NEAR(First, Case.Amplitude, 2 * Epsilon * Case.Amplitude);
          EXPECT_NEAR(Second, Case.Phase, 2 * Epsilon);
        } else if (ControlWord == StartControlWord) {
          EXPECT_EQ(Outcome.Place, TTrapPlace::InsideTheRoutine);
          EXPECT_EQ(Outcome.Message, "Invalid floating point operation");
          EXPECT_EQ(First, 7);
          EXPECT_EQ(Second, 7);
        } else {
          EXPECT_EQ(Outcome.Place, TTrapPlace::None) << Outcome.Message;
          EXPECT_TRUE(std::isnan(Second)) << "the phase or Im from the missing sine: " << Second;
        }
        EXPECT_TRUE(X87AllRegistersEmpty());
        X87ClearExceptions();  // the flags of the masked run would trap under the unmasked word
        LoadStartControlWord();
        EXPECT_NO_THROW(RunGuarded(PushAndPopEightValues));
      }
    }
  }
}

TEST_F(X87RoutineContractTest, AnUnderflowOfTheLastStoreSurfacesAtTheCallerOnlyAfterARoutineWithoutFwait)
{
  // With underflow unmasked, a Phase just below the narrow type's normal range traps when it
  // is stored, and it is the last store of the candidates that write the Amplitude first and
  // of the back conversions. The 80-bit stores of extended routines cannot underflow.
  const uint16_t UnderflowUnmasked = StartControlWord & ~0x0010;
  for (const TRoutine& R : AllRoutines()) {
    if (R.Precision == TPrecision::Extended) continue;
    SCOPED_TRACE(R.Symbol);
    const bool Narrow = R.Precision == TPrecision::Single;
    const long double Big = Narrow ? 1e10L : 1e20L;
    const long double TinyPhase = Narrow ? 1e-40L : 1e-320L;  // below the normal range of P
    const long double SmallIm = Narrow ? 1e-30L : 1e-300L;    // Big × TinyPhase, still normal
    TRecord A;
    if (R.Name.starts_with("PolarToRectX87"))
      A = MakeRecord(R.Precision, 1, TinyPhase);  // Im = TinyPhase, its last store
    else if (R.Name.starts_with("RectToPolarX87"))
      A = MakeRecord(R.Precision, Big, SmallIm);  // Phase = atan2(SmallIm, Big), its last store
    else A = MakeRecord(R.Precision, Big, TinyPhase);
    const TRecord B = MakeRecord(R.Precision, 0, 0);
    TRecord C = MakeRecord(R.Precision, 7, 7);

    const bool EndsWithoutFwait = R.Name.starts_with("RectToPolarX87") || R.Name == "Vemrix_RUV_IA32_2";
    const TTrapOutcome Outcome = RunAndLocateTrap(R, A, B, C, UnderflowUnmasked);
    EXPECT_EQ(Outcome.Place,
              EndsWithoutFwait ? TTrapPlace::AtTheCallersNextX87Instruction : TTrapPlace::InsideTheRoutine);
    EXPECT_EQ(Outcome.Message, "Floating point underflow");
    EXPECT_EQ(SecondField(C, R.Precision), 7) << "the store that trapped left its field unchanged";
  }
  EXPECT_EQ(ControlWordWithoutReservedBit(), StartControlWord) << "the recovery reloads the standing word";
}

}  // namespace
