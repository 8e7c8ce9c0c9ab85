#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "AccuracyTestSupport.h"
#include "ReferenceAgreement.h"
#include "X87TestSupport.h"
#include "accuracy/WidePolarSum.h"
#include "platform/X87State.h"

namespace {

constexpr std::uint64_t Seed = 11;

template <class P>
class ReferenceSumTest : public TStartStateTest {
};
TYPED_TEST_SUITE(ReferenceSumTest, TPrecisionTypes);

TYPED_TEST(ReferenceSumTest, AgreesWithMpfrAloneOnEverySet)
{
  using P = TypeParam;
  for (TInputSet Set : EveryInputSet) {
    std::size_t RoundedByMpfr = 0;
    EXPECT_EQ(Disagreements<P>(Set, 0, 1500, Seed, RoundedByMpfr), 0u) << InputSetName(Set);
    // A fast path that gave up everywhere would agree too: on the circle it must decide.
    if (Set == TInputSet::Circle) {
      EXPECT_LT(RoundedByMpfr, 15u);
    }
  }
  ExpectSameRows<P>(200, Seed, 2);
}

// Sums whose fields sit on a rounding boundary, or closer to one than the double-word bound
// can tell apart, must be rounded by MPFR, and rounded as MPFR alone rounds them.
TYPED_TEST(ReferenceSumTest, SumsOnARoundingBoundaryTakeTheMpfrPath)
{
  using P = TypeParam;
  const P Half = std::ldexp(P(1), -SignificandBits<P>);  // half the spacing above 1
  const P AboveOne = 1 + 2 * Half;
  const P Tiny = std::ldexp(P(1), -60);
  const struct {
    const char* What;
    TPolarOf<P> X, Y;
  } Cases[] = {
      {"amplitude halfway, to even below", {1, 0}, {Half, 0}},
      {"amplitude halfway, to even above", {AboveOne, P(0.5)}, {Half, P(0.5)}},
      // |1 + Half·e^(iε)| = 1 + Half·(1 - ε²/2) + ..., within 2^-121 of the midpoint.
      {"amplitude a hair below halfway", {1, 0}, {Half, Tiny}},
      {"phase halfway", {1, P(0.5)}, {1, P(0.5) + Half}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    const TReferenceSum<P> Fast(Case.X, Case.Y, TReferenceMethod::Wide);
    const TReferenceSum<P> Slow(Case.X, Case.Y, TReferenceMethod::MpfrOnly);
    EXPECT_TRUE(Fast.RoundedByMpfr());
    EXPECT_EQ(Fast.Rounded.Amplitude, Slow.Rounded.Amplitude);
    EXPECT_EQ(Fast.Rounded.Phase, Slow.Rounded.Phase);
  }
  const TReferenceSum<P> Ordinary({1, P(0.5)}, {P(0.75), 2}, TReferenceMethod::Wide);
  EXPECT_FALSE(Ordinary.RoundedByMpfr());
}

// Extended fields come within the double-word bound of a boundary of their errors' doubles
// for one input in five: those errors are decided from the field alone, and must be the very
// doubles MPFR alone gives; the whole MPFR reference is left to the rare rest.
using ExtendedReferenceSumTest = TStartStateTest;
TEST_F(ExtendedReferenceSumTest, ErrorsTheDoubleWordBoundLeavesOpenAreDecidedByTheFieldAlone)
{
  using P = long double;
  constexpr std::size_t Count = 1500;
  const auto Fast = PrepareAccuracyCases<P>(TInputSet::Circle, 0, Count, Seed, TReferenceMethod::Wide);
  const auto Slow = PrepareAccuracyCases<P>(TInputSet::Circle, 0, Count, Seed, TReferenceMethod::MpfrOnly);
  std::size_t ByField = 0, Whole = 0;
  const TWideArithmetic Mode;
  for (std::size_t I = 0; I < Count; ++I) {
    const TReferenceSum<P>& F = Fast[I].Reference;
    for (TSumField Field : {TSumField::Amplitude, TSumField::Phase}) {
      const P Rounded = Field == TSumField::Amplitude ? F.Rounded.Amplitude : F.Rounded.Phase;
      for (P Value : ValuesAround(Rounded))
        ASSERT_EQ(F.ErrorInUlps(Field, Value), Slow[I].Reference.ErrorInUlps(Field, Value)) << "input " << I;
    }
    ByField += F.UsedMpfr() && !F.UsedWholeMpfrReference();
    Whole += F.UsedWholeMpfrReference();
  }
  EXPECT_GT(ByField, Count / 10);
  EXPECT_LT(Whole, Count / 100);
}

// The double-word sine and cosine lie within their bounds of MPFR's at 400 bits, for phases
// reduced by nothing, by a few quadrants, and by thousands of bits of 2/π, and for phases of
// two parts whose remainders add up to just above 0.78 (brought back by π/2, they must stay in
// the table); and the bounds are tight enough to be of use.
TEST(WideSinCosTest, StaysWithinItsBoundForPhasesOfEverySize)
{
  const Wide::TPair Phases[] = {{0, 0},
                                {1e-30L, 0},
                                {0.5L, 0},
                                {0.78L, 0},
                                {std::numbers::pi_v<long double> / 4, 0},
                                {std::numbers::pi_v<long double> / 2, 0},
                                {std::numbers::pi_v<long double>, 0},
                                {-2.5L, 0},
                                {1000, 0},
                                {1e18L, 0},
                                {0x1p63L, 0},
                                {-0x1.921fb54442d18469p+1000L, 0},
                                {0x1p16000L, 0},
                                {std::numeric_limits<long double>::max(), 0},
                                {-0.782L, -1e-24L},
                                {-0.785L, -3e-24L},
                                // A difference of two huge phases: both halves reduced by 2/π.
                                {1.35667646225460098738e+4380L, 1.00745523472295418827e+2991L}};
  TMpfr Sine(400), Cosine(400), Difference(400), Part(64);
  // MPFR converts long doubles with x87 arithmetic that must not trap on the largest.
  const TWideArithmetic Mode;
  for (const Wide::TPair& P : Phases) {
    SCOPED_TRACE(P.Hi);
    const TWideSines Wide = WideSinCos(P);
    // Hi + Lo exactly: 64 bits each and the gap between them.
    TMpfr Phase(P.Lo == 0 ? 64 : 66 + Wide::ExponentOf(P.Hi) - Wide::ExponentOf(P.Lo));
    MpfrSet(Phase.get(), P.Hi);
    MpfrSet(Part.get(), P.Lo);
    mpfr_add(Phase.get(), Phase.get(), Part.get(), MPFR_RNDN);
    mpfr_sin_cos(Sine.get(), Cosine.get(), Phase.get(), MPFR_RNDN);
    for (const auto& [Computed, Exact] : {std::pair{Wide.Sine, Sine.get()}, std::pair{Wide.Cosine, Cosine.get()}}) {
      mpfr_set(Difference.get(), Exact, MPFR_RNDN);
      MpfrSet(Part.get(), Computed.V.Hi);
      mpfr_sub(Difference.get(), Difference.get(), Part.get(), MPFR_RNDN);
      MpfrSet(Part.get(), Computed.V.Lo);
      mpfr_sub(Difference.get(), Difference.get(), Part.get(), MPFR_RNDN);
      EXPECT_LE(std::fabs(mpfr_get_ld(Difference.get(), MPFR_RNDN)), Computed.Error);
      EXPECT_LT(Computed.Error, 0x1p-115L);
    }
  }
}

// The whole numbers that WideSinCos takes from its table give, to the last bit, what the
// computation gives, and phases beside them, -0 among them, are computed as before.
TEST(WideSinCosTest, WholeNumbersFromTheTableAreTheComputedValues)
{
  const auto SameBits = [](long double A, long double B) { return std::memcmp(&A, &B, 10) == 0; };
  std::vector<Wide::TPair> Phases = {{-0.0L, 0}, {0, -0.0L}, {-0.0L, -0.0L}, {1000.5L, 0}, {1001, 0}, {-1001, 0}};
  for (int K = -1000; K <= 1000; ++K) Phases.push_back({static_cast<long double>(K), 0});
  const TWideArithmetic Mode;
  for (const Wide::TPair& P : Phases) {
    SCOPED_TRACE(P.Hi);
    const TWideSines Table = WideSinCos(P), Computed = ComputeWideSinCos(P);
    for (const auto& [Got, Expected] :
         {std::pair{Table.Sine, Computed.Sine}, std::pair{Table.Cosine, Computed.Cosine}}) {
      EXPECT_TRUE(SameBits(Got.V.Hi, Expected.V.Hi));
      EXPECT_TRUE(SameBits(Got.V.Lo, Expected.V.Lo));
      EXPECT_TRUE(SameBits(Got.Error, Expected.Error));
    }
  }
}

// The references' arithmetic switches to its own control word and gives the caller's back, so
// a user's precision and rounding change neither the reference nor what runs after it.
TEST(WidePolarSumTest, GivesTheSameSumUnderAnyControlWordAndRestoresIt)
{
  const auto Sum = [] { return WidePolarSum(1.25L, 0.5L, 0.75L, 2); };
  const std::optional<TWidePolarSum> Standard = Sum();
  ASSERT_TRUE(Standard);
  const std::uint16_t Words[] = {0x007F, 0x0A7F, 0x0C7F};  // 24-bit precision; rounding up; toward zero
  for (std::uint16_t Word : Words) {
    X87LoadControlWord(Word);
    const std::optional<TWidePolarSum> Other = Sum();
    const std::uint16_t After = X87GetControlWord();
    X87LoadControlWord(StartControlWord);
    EXPECT_EQ(After, Word | ReservedControlWordBit);
    ASSERT_TRUE(Other);
    for (const auto& [Field, Expected] :
         {std::pair{Other->Amplitude, Standard->Amplitude}, std::pair{Other->Phase, Standard->Phase}}) {
      EXPECT_EQ(Field.Base, Expected.Base);
      EXPECT_EQ(Field.Offset.V.Hi, Expected.Offset.V.Hi);
      EXPECT_EQ(Field.Offset.V.Lo, Expected.Offset.V.Lo);
      EXPECT_EQ(Field.Offset.Error, Expected.Offset.Error);
    }
  }
}

}  // namespace
