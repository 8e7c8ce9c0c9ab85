/*
 * Runs five routines, each in extended, double and single precision, on the x87 unit and checks
 * how they trap, round and obey the control word. Tables of names and function pointers drive the
 * loops over routines, and the name goes into the trace so that a failure tells which routine
 * caused it. One helper provokes an overflow under the guard and inspects the unit afterwards;
 * another compares two routines over a grid of inputs. Tests that choose a precision or rounding
 * change state of the unit that later calls depend on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "X87TestSupport.h"
#include "candidates/bex/VemrixBEXUnit.h"
#include "candidates/mun/VemrixMUNUnit.h"
#include "candidates/ruv/VemrixRUVUnit.h"
#include "numeric/Precision.h"
#include "platform/FaultGuard.h"

namespace {

template <class TFunc>
struct TNamed {
  const char* Name;
  TFunc Func;
};

const std::vector<TNamed<TVemrixFuncE>> PortableE = {{"Vemrix_RUV_Pas_1", Vemrix_RUV_Pas_1E},
                                                     {"Vemrix_RUV_Pas_2", Vemrix_RUV_Pas_2E},
                                                     {"Vemrix_RUV_Pas_3", Vemrix_RUV_Pas_3E},
                                                     {"Vemrix_MUN_PAS_1", Vemrix_MUN_PAS_1E},
                                                     {"Vemrix_BEX_PAS_1", Vemrix_BEX_PAS_1E}};
const std::vector<TNamed<TVemrixFuncD>> PortableD = {{"Vemrix_RUV_Pas_1", Vemrix_RUV_Pas_1D},
                                                     {"Vemrix_RUV_Pas_2", Vemrix_RUV_Pas_2D},
                                                     {"Vemrix_RUV_Pas_3", Vemrix_RUV_Pas_3D},
                                                     {"Vemrix_MUN_PAS_1", Vemrix_MUN_PAS_1D},
                                                     {"Vemrix_BEX_PAS_1", Vemrix_BEX_PAS_1D}};
const std::vector<TNamed<TVemrixFuncS>> PortableS = {{"Vemrix_RUV_Pas_1", Vemrix_RUV_Pas_1S},
                                                     {"Vemrix_RUV_Pas_2", Vemrix_RUV_Pas_2S},
                                                     {"Vemrix_RUV_Pas_3", Vemrix_RUV_Pas_3S},
                                                     {"Vemrix_MUN_PAS_1", Vemrix_MUN_PAS_1S},
                                                     {"Vemrix_BEX_PAS_1", Vemrix_BEX_PAS_1S}};

template <class TPolar, class T>
void CheckOverflowTrapsAndLeavesACleanUnit(TVemrixFuncOf<TPolar> Func, T Overflow)
{
  TPolar Z = {7, 7};
  bool Trapped = false;
  try {
    // Adding the record to itself doubles a value already close to the type's limit: in double,
    // 1.7e308 twice gives 3.4e308, above the maximum of about 1.8e308. With both phases zero the
    // whole sum lies in re.
    RunGuarded([&] { Func({Overflow, 0}, {Overflow, 0}, Z); });
  } catch (const TProcessorFault& Fault) {
    Trapped = true;
    EXPECT_STREQ(Fault.what(), "Floating point overflow");
  }
  EXPECT_TRUE(Trapped);
  // The trap can interrupt a routine with values still on the register stack; any left there would
  // make later pushes overflow it.
  EXPECT_TRUE(X87AllRegistersEmpty());
  EXPECT_EQ(X87GetControlWord() & ~ReservedControlWordBit, StandingControlWord & ~ReservedControlWordBit);
}

using PortableCandidatesTest = TStartStateTest;

TEST_F(PortableCandidatesTest, OverflowTrapsInEveryRoutineAndTheUnitIsCleanAfterwards)
{
  for (const auto& R : PortableE) {
    SCOPED_TRACE(R.Name);
    CheckOverflowTrapsAndLeavesACleanUnit<TPolarComplexE>(R.Func, 1.1e4932L);
  }
  for (const auto& R : PortableD) {
    SCOPED_TRACE(R.Name);
    CheckOverflowTrapsAndLeavesACleanUnit<TPolarComplexD>(R.Func, 1.7e308);
  }
  for (const auto& R : PortableS) {
    SCOPED_TRACE(R.Name);
    CheckOverflowTrapsAndLeavesACleanUnit<TPolarComplexS>(R.Func, 3.4e38f);
  }
}

TEST_F(PortableCandidatesTest, AfterAnOverflowUnderSingleAndRoundUpThatPairIsStillInForce)
{
  PrecisionSelection().Choose(0);
  RoundingSelection().Choose(2);
  CheckOverflowTrapsAndLeavesACleanUnit<TPolarComplexE>(Vemrix_RUV_Pas_2E, 1.1e4932L);
  // The helper compares with StandingControlWord, which would also pass if that variable had lost
  // the selection; the literal rules this out. In 0x1832 bits 8-9 are 00, 24-bit precision, and
  // bits 10-11 are 10, rounding up.
  EXPECT_EQ(ControlWordWithoutReservedBit(), 0x1832);
}

TEST_F(PortableCandidatesTest, TheLastStoreOverflowingTrapsInsideTheRoutine)
{
  // Vemrix_MUN_PAS_1 holds re at 80 bits, so only its last store, the Amplitude, overflows;
  // the Phase written before it keeps its new value and the Amplitude its old one.
  TPolarComplexD Z = {7, 7};
  // An x87 exception is reported only at the next waiting instruction, so it could surface after
  // the return. The flag tells the two apart, and volatile makes its stores happen even though a
  // trap may leave the lambda between them.
  static volatile bool Returned;
  Returned = false;
  EXPECT_THROW(RunGuarded([&] {
                 Vemrix_MUN_PAS_1D({1.7e308, 0}, {1.7e308, 0}, Z);
                 Returned = true;
               }),
               TProcessorFault);
  EXPECT_FALSE(Returned) << "the trap surfaced at the routine's own FWAIT";
  EXPECT_EQ(Z.Amplitude, 7);
  EXPECT_EQ(Z.Phase, 0);
}

// Scans a grid of inputs and counts, for each routine, how often it agrees bit for bit with
// Vemrix_RUV_Pas_2 and how often it differs.
template <class TPolar>
std::pair<int, int> AgreementWithRuvPas2(TVemrixFuncOf<TPolar> Func, TVemrixFuncOf<TPolar> Reference)
{
  int Same = 0, Different = 0;
  for (int A = 1; A <= 12; ++A)
    for (int P = 1; P <= 12; ++P) {
      const TPolar X = {decltype(X.Amplitude)(A), decltype(X.Phase)(P)};
      // The factors give Y other values than X: A = 4 and P = 10 make it {3, 3}. The casts are
      // needed because braces reject narrowing from int or double.
      const TPolar Y = {decltype(X.Amplitude)(A * 0.75), decltype(X.Phase)(P * 0.3)};
      TPolar Z, R;
      Func(X, Y, Z);
      Reference(X, Y, R);
      const bool Equal = BitsOf(Z.Amplitude) == BitsOf(R.Amplitude) && BitsOf(Z.Phase) == BitsOf(R.Phase);
      (Equal ? Same : Different)++;
      if (!Equal) {
        // A difference is one of rounding, a few units in the last place at most.
        EXPECT_LE(std::fabs(double(Z.Amplitude - R.Amplitude)),
                  4 * std::fabs(double(R.Amplitude)) * std::numeric_limits<decltype(X.Phase)>::epsilon());
      }
    }
  return {Same, Different};
}

TEST_F(PortableCandidatesTest, OnlyMunPas1DiffersInDoubleAndSingleBecauseItRoundsOnlyTheResults)
{
  for (auto Func : {Vemrix_RUV_Pas_1D, Vemrix_RUV_Pas_3D, Vemrix_BEX_PAS_1D})
    EXPECT_EQ(AgreementWithRuvPas2<TPolarComplexD>(Func, Vemrix_RUV_Pas_2D).second, 0);
  for (auto Func : {Vemrix_RUV_Pas_1S, Vemrix_RUV_Pas_3S, Vemrix_BEX_PAS_1S})
    EXPECT_EQ(AgreementWithRuvPas2<TPolarComplexS>(Func, Vemrix_RUV_Pas_2S).second, 0);
  // Both counts must be positive: some of the 144 pairs differ, yet others still agree exactly.
  const auto [SameD, DifferentD] = AgreementWithRuvPas2<TPolarComplexD>(Vemrix_MUN_PAS_1D, Vemrix_RUV_Pas_2D);
  const auto [SameS, DifferentS] = AgreementWithRuvPas2<TPolarComplexS>(Vemrix_MUN_PAS_1S, Vemrix_RUV_Pas_2S);
  EXPECT_GT(SameD, 0);
  EXPECT_GT(DifferentD, 0);
  EXPECT_GT(SameS, 0);
  EXPECT_GT(DifferentS, 0);
}

TEST_F(PortableCandidatesTest, PrecisionControlSingleRoundsEvenTheExtendedRoutinesTo24Bits)
{
  PrecisionSelection().Choose(0);
  for (const auto& R : PortableE) {
    SCOPED_TRACE(R.Name);
    TPolarComplexE Z;
    R.Func({1.25L, 0.5L}, {3.5L, 1.75L}, Z);
    // A 64-bit significand rounded to 24 bits has its low 40 bits clear, which the mask of ten hex
    // digits selects.
    EXPECT_EQ(BitsOf(Z.Amplitude).Significand & 0xFFFFFFFFFFull, 0u);
  }
  // The same inputs must now set some of those bits, proving that the zeros came from precision
  // control and not from the inputs.
  PrecisionSelection().Choose(2);
  TPolarComplexE Z;
  Vemrix_RUV_Pas_2E({1.25L, 0.5L}, {3.5L, 1.75L}, Z);
  EXPECT_NE(BitsOf(Z.Amplitude).Significand & 0xFFFFFFFFFFull, 0u);
}

TEST_F(PortableCandidatesTest, RoundingUpRaisesTheNarrowStores)
{
  auto Both = [](auto Func, auto X, auto Y) {
    decltype(X) Nearest, Up;
    Func(X, Y, Nearest);
    RoundingSelection().Choose(2);
    Func(X, Y, Up);
    // The next call computes Nearest first and relies on this rounding being back in force.
    RoundingSelection().Choose(0);
    // Equality is allowed because a result may round the same both ways. The Phase gets no such
    // order: a larger re can lower the angle.
    EXPECT_GE(Up.Amplitude, Nearest.Amplitude);
    return Up.Amplitude != Nearest.Amplitude || Up.Phase != Nearest.Phase;
  };
  int ChangedD = 0, ChangedS = 0;
  for (int I = 1; I <= 8; ++I) {
    ChangedD += Both(Vemrix_RUV_Pas_2D, TPolarComplexD{double(I), 0.1 * I}, TPolarComplexD{1.0, 0.7});
    ChangedS += Both(Vemrix_RUV_Pas_2S, TPolarComplexS{float(I), 0.1f * I}, TPolarComplexS{1.0f, 0.7f});
  }
  EXPECT_GT(ChangedD, 0);
  EXPECT_GT(ChangedS, 0);
}

}  // namespace
