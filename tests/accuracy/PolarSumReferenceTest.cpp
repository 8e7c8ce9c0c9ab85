#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <tuple>

#include "AccuracyTestSupport.h"
#include "accuracy/AccuracyInputs.h"
#include "accuracy/PolarSumReference.h"
#include "accuracy/WideFloat.h"

namespace {

// Hand computations are carried out at far more bits than the reference starts with.
constexpr mpfr_prec_t HandBits = 600;

template <class P>
class PolarSumReferenceTest : public testing::Test {
 protected:
  using TPolar = TPolarOf<P>;

  // The reference agrees with a value worked out by hand: its rounding is the rounding of
  // Hand, and its working value lies within 2^-150 of Hand relative to Scale (86 bits beyond
  // the finest precision, room for the reference's loss to cancellation).
  static void ExpectField(P Rounded, const TMpfr& Working, const TMpfr& Hand, double Scale)
  {
    EXPECT_EQ(Rounded, MpfrGet<P>(Hand.get()));
    TMpfr Difference(HandBits);
    mpfr_sub(Difference.get(), Working.get(), Hand.get(), MPFR_RNDN);
    EXPECT_LT(std::fabs(mpfr_get_d(Difference.get(), MPFR_RNDN)), std::ldexp(Scale, -150));
  }

  // ε = π/2 - p for p = π/2 rounded to P, from π's digits.
  static TMpfr OffsetFromHalfPi(P Rounded)
  {
    TMpfr Offset = PiFromDigits(HandBits);
    mpfr_div_2ui(Offset.get(), Offset.get(), 1, MPFR_RNDN);
    SubtractValue(Offset, Rounded);
    return Offset;
  }

  // Target -= V.
  static void SubtractValue(TMpfr& Target, P V)
  {
    TMpfr Value(64);
    MpfrSet(Value.get(), V);
    mpfr_sub(Target.get(), Target.get(), Value.get(), MPFR_RNDN);
  }

  // sin ε and cos ε by their Taylor series, summed until the terms fall below 2^-HandBits.
  static void SinCosBySeries(const TMpfr& E, TMpfr& Sine, TMpfr& Cosine)
  {
    TMpfr Term(HandBits);
    mpfr_set_ui(Term.get(), 1, MPFR_RNDN);  // ε^k / k!, k = 0, 1, 2, ...
    mpfr_set_zero(Sine.get(), 1);
    mpfr_set_zero(Cosine.get(), 1);
    for (unsigned long K = 0; !mpfr_zero_p(Term.get()) && mpfr_get_exp(Term.get()) > -HandBits; ++K) {
      TMpfr& Sum = K % 2 == 0 ? Cosine : Sine;
      if (K % 4 < 2) mpfr_add(Sum.get(), Sum.get(), Term.get(), MPFR_RNDN);
      else mpfr_sub(Sum.get(), Sum.get(), Term.get(), MPFR_RNDN);
      mpfr_mul(Term.get(), Term.get(), E.get(), MPFR_RNDN);
      mpfr_div_ui(Term.get(), Term.get(), K + 1, MPFR_RNDN);
    }
  }
};

TYPED_TEST_SUITE(PolarSumReferenceTest, TPrecisionTypes);

TYPED_TEST(PolarSumReferenceTest, KnownSumsAreDecidedAtTheFirstPrecision)
{
  using P = TypeParam;
  struct TCase {
    TPolarOf<P> X, Y, Z;
  };
  // An operand of amplitude zero adds nothing, whatever its phase; -1 on the real axis has
  // the parts -1 and -0 + +0 = +0, so its phase is π.
  const TCase Cases[] = {{{1, 0}, {1, 0}, {2, 0}},
                         {{0, 0}, {0, 0}, {0, 0}},
                         {{2, 0}, {0, 5}, {2, 0}},
                         {{0, 7}, {3, 0}, {3, 0}},
                         {{-1, 0}, {0, 0}, {1, std::numbers::pi_v<P>}}};
  for (const TCase& Case : Cases) {
    const TPolarSumReference<P> Reference = PolarSumReference<P>(Case.X, Case.Y);
    EXPECT_EQ(Reference.Rounded.Amplitude, Case.Z.Amplitude) << Case.X.Amplitude << " " << Case.Y.Amplitude;
    EXPECT_EQ(Reference.Rounded.Phase, Case.Z.Phase) << Case.X.Amplitude << " " << Case.Y.Amplitude;
    EXPECT_EQ(Reference.WorkingBits, 256);
  }
}

// A field that is rational can lie exactly halfway between two values of P, where only the
// exact value decides: ties go to the even neighbour.
TYPED_TEST(PolarSumReferenceTest, FieldsHalfwayBetweenTwoValuesRoundToEven)
{
  using P = TypeParam;
  const P Half = std::ldexp(P(1), -SignificandBits<P>);  // half the spacing above 1
  const P AboveOne = 1 + 2 * Half;                       // odd last bit
  // Equal phases: |Z| = XA + YA, here 1 + Half (to 1) and AboveOne + Half (to 1 + 4·Half).
  EXPECT_EQ(PolarSumReference<P>({1, P(0.5)}, {Half, P(0.5)}).Rounded.Amplitude, 1);
  EXPECT_EQ(PolarSumReference<P>({AboveOne, P(0.5)}, {Half, P(0.5)}).Rounded.Amplitude, 1 + 4 * Half);
  // Equal amplitudes: arg Z is the mean of the phases, here 0.5 + Half/2, halfway above 0.5.
  const TPolarSumReference<P> Mean = PolarSumReference<P>({1, P(0.5)}, {1, P(0.5) + Half});
  EXPECT_EQ(Mean.Rounded.Phase, P(0.5));
  EXPECT_EQ(Mean.Rounded.Amplitude, 2);
  // Mirror images: the phase is exactly zero, decided without extra precision.
  const TPolarSumReference<P> Mirror = PolarSumReference<P>({3, P(0.25)}, {3, P(-0.25)});
  EXPECT_EQ(Mirror.Rounded.Phase, 0);
  EXPECT_NEAR(Mirror.Rounded.Amplitude, 6 * std::cos(0.25), 1e-6);
  EXPECT_EQ(Mirror.WorkingBits, 256);
}

// (3, 0) + (4, p) with p = π/2 rounded, ε = π/2 - p: the sum is (3 + 4 sin ε, 4 cos ε),
// so |Z| = √(25 + 24 sin ε) and arg Z = atan(4 cos ε / (3 + 4 sin ε)).
TYPED_TEST(PolarSumReferenceTest, ThreePlusFourAtRoundedRightAngleMatchesTheHandComputation)
{
  using P = TypeParam;
  const P HalfPi = std::numbers::pi_v<P> / 2;
  const TPolarSumReference<P> Reference = PolarSumReference<P>({3, 0}, {4, HalfPi});

  const TMpfr E = this->OffsetFromHalfPi(HalfPi);
  TMpfr Sine(HandBits), Cosine(HandBits), Amplitude(HandBits), Phase(HandBits), Re(HandBits);
  this->SinCosBySeries(E, Sine, Cosine);
  mpfr_mul_ui(Amplitude.get(), Sine.get(), 24, MPFR_RNDN);
  mpfr_add_ui(Amplitude.get(), Amplitude.get(), 25, MPFR_RNDN);
  mpfr_sqrt(Amplitude.get(), Amplitude.get(), MPFR_RNDN);
  mpfr_mul_ui(Re.get(), Sine.get(), 4, MPFR_RNDN);
  mpfr_add_ui(Re.get(), Re.get(), 3, MPFR_RNDN);
  mpfr_mul_ui(Phase.get(), Cosine.get(), 4, MPFR_RNDN);
  mpfr_div(Phase.get(), Phase.get(), Re.get(), MPFR_RNDN);
  mpfr_atan(Phase.get(), Phase.get(), MPFR_RNDN);

  this->ExpectField(Reference.Rounded.Amplitude, Reference.Amplitude, Amplitude, 5);
  this->ExpectField(Reference.Rounded.Phase, Reference.Phase, Phase, 1);
  EXPECT_NEAR(Reference.Rounded.Amplitude, 5, 1e-6);
  EXPECT_NEAR(Reference.Rounded.Phase, std::atan(4.0 / 3), 1e-6);
}

// (1, 0) + (1, p) with p = π rounded, δ = π - p: 1 - e^(-iδ) = 2 sin(δ/2) · i·e^(-iδ/2), so
// |Z| = 2|sin(δ/2)| and arg Z = p/2 when p < π, p/2 - π when p > π. All but the last bits of
// the operands cancel.
TYPED_TEST(PolarSumReferenceTest, OppositeVectorsLeaveTheSineOfTheirMiss)
{
  using P = TypeParam;
  const P Pi = std::numbers::pi_v<P>;
  const TPolarSumReference<P> Reference = PolarSumReference<P>({1, 0}, {1, Pi});

  TMpfr Delta = PiFromDigits(HandBits);
  this->SubtractValue(Delta, Pi);
  TMpfr HalfDelta(HandBits), Sine(HandBits), Cosine(HandBits), Amplitude(HandBits), Phase(HandBits);
  mpfr_div_2ui(HalfDelta.get(), Delta.get(), 1, MPFR_RNDN);
  this->SinCosBySeries(HalfDelta, Sine, Cosine);
  mpfr_mul_2ui(Amplitude.get(), Sine.get(), 1, MPFR_RNDN);
  mpfr_abs(Amplitude.get(), Amplitude.get(), MPFR_RNDN);
  MpfrSet(Phase.get(), Pi);
  mpfr_div_2ui(Phase.get(), Phase.get(), 1, MPFR_RNDN);
  if (mpfr_sgn(Delta.get()) < 0) {
    const TMpfr HandPi = PiFromDigits(HandBits);
    mpfr_sub(Phase.get(), Phase.get(), HandPi.get(), MPFR_RNDN);
  }

  this->ExpectField(Reference.Rounded.Amplitude, Reference.Amplitude, Amplitude,
                    mpfr_get_d(Amplitude.get(), MPFR_RNDN));
  this->ExpectField(Reference.Rounded.Phase, Reference.Phase, Phase, 1);
  if (mpfr_sgn(Delta.get()) > 0) {
    EXPECT_EQ(Reference.Rounded.Phase, Pi / 2);
  }
  EXPECT_LT(Reference.Rounded.Amplitude, 1e-6);
}

// (1, t) + (1, t) = (2, t reduced to [-π, π]) for t = 1e18 rounded to P: t - 2πk for the
// nearest whole k, with π to 100 decimals (2πk then errs by less than 1e-80).
TYPED_TEST(PolarSumReferenceTest, PhaseOfOneETeenIsReducedExactly)
{
  using P = TypeParam;
  const P T = static_cast<P>(1e18L);
  const TPolarSumReference<P> Reference = PolarSumReference<P>({1, T}, {1, T});

  TMpfr TwoPi = PiFromDigits(HandBits), Turns(HandBits), Reduced(HandBits);
  mpfr_mul_2ui(TwoPi.get(), TwoPi.get(), 1, MPFR_RNDN);
  MpfrSet(Reduced.get(), T);
  mpfr_div(Turns.get(), Reduced.get(), TwoPi.get(), MPFR_RNDN);
  mpfr_round(Turns.get(), Turns.get());
  mpfr_mul(Turns.get(), Turns.get(), TwoPi.get(), MPFR_RNDN);
  mpfr_sub(Reduced.get(), Reduced.get(), Turns.get(), MPFR_RNDN);

  EXPECT_EQ(Reference.Rounded.Amplitude, 2);
  this->ExpectField(Reference.Rounded.Phase, Reference.Phase, Reduced, 1);
  EXPECT_LE(std::fabs(Reference.Rounded.Phase), std::numbers::pi_v<P>);
}

// Recomputed plainly (sin, cos, products, sums, hypot, atan2, each rounded) at four times the
// precision the reference settled for, every set's inputs round to the same fields.
TYPED_TEST(PolarSumReferenceTest, AgreesWithAPlainComputationAtFourTimesItsPrecision)
{
  using P = TypeParam;
  for (TInputSet Set : AllInputSets)
    for (const TInputPair<P>& Input : GenerateInputs<P>(Set, 300, 3)) {
      const TPolarSumReference<P> Reference = PolarSumReference<P>(Input.X, Input.Y);
      const mpfr_prec_t Bits = 4 * Reference.WorkingBits;
      TMpfr Field(64), Sine(Bits), Cosine(Bits), Re(Bits), Im(Bits), Part(Bits);
      mpfr_set_zero(Re.get(), 1);
      mpfr_set_zero(Im.get(), 1);
      for (const TPolarOf<P>& Operand : {Input.X, Input.Y}) {
        MpfrSet(Field.get(), Operand.Phase);
        mpfr_sin(Sine.get(), Field.get(), MPFR_RNDN);
        mpfr_cos(Cosine.get(), Field.get(), MPFR_RNDN);
        MpfrSet(Field.get(), Operand.Amplitude);
        mpfr_mul(Part.get(), Cosine.get(), Field.get(), MPFR_RNDN);
        mpfr_add(Re.get(), Re.get(), Part.get(), MPFR_RNDN);
        mpfr_mul(Part.get(), Sine.get(), Field.get(), MPFR_RNDN);
        mpfr_add(Im.get(), Im.get(), Part.get(), MPFR_RNDN);
      }
      mpfr_hypot(Part.get(), Re.get(), Im.get(), MPFR_RNDN);
      EXPECT_EQ(Reference.Rounded.Amplitude, MpfrGet<P>(Part.get())) << InputSetName(Set);
      mpfr_atan2(Part.get(), Im.get(), Re.get(), MPFR_RNDN);
      EXPECT_EQ(Reference.Rounded.Phase, MpfrGet<P>(Part.get())) << InputSetName(Set);
    }
}

// Each field computed alone lies within its bound of the sum worked out plainly at 2048 bits,
// and the bound is tight enough to decide errors far below an ULP: for sums that cancel, phases
// reduced by many turns, negative amplitudes, a phase started from the wrong side of ±π (the
// result brought back by a turn); and nothing is given where no bound can hold.
TEST(MpfrPolarFieldsTest, EachFieldLiesWithinItsBoundOfThePlainSum)
{
  constexpr mpfr_prec_t Bits = 2048;
  constexpr long double Pi = std::numbers::pi_v<long double>;
  constexpr long double NaN = std::numeric_limits<long double>::quiet_NaN();
  const long double NearlyPi = Pi - 0x1p-60L;  // below π, though Pi, rounded, lies above it
  const struct {
    const char* What;
    long double XA, XP, YA, YP;
    long double Near;  // the phase to start from; NaN: the plain sum's, rounded
    bool Given;        // both fields given
  } Cases[] = {
      {"ordinary", 1.25L, 0.5L, 0.75L, 2, NaN, true},
      {"whole-number phases", 17, 998, 403, 3, NaN, true},
      {"huge phases", 1, 1e18L, 0.5L, -0x1p16000L, NaN, true},
      {"negative amplitude", -2, 1, 0.5L, -1, NaN, true},
      {"one operand zero", 0, 2, 3, -1, NaN, true},
      {"nearly cancelling", 1, 0.5L, -1 + 0x1p-60L, 0.5L + 0x1p-62L, NaN, true},
      {"opposite, a hair apart", 1, 0, 1, Pi, NaN, true},
      {"start beyond -π, result below π", 1, NearlyPi, 0.001L, NearlyPi, -Pi, true},
      {"start far off", 1.25L, 0.5L, 0.75L, 2, 0.5L, false},
      {"start infinite", 1.25L, 0.5L, 0.75L, 2, std::numeric_limits<long double>::infinity(), false},
      {"on the negative real axis", -2, 0, 1, 0, NaN, false},
      {"zero", 1, 1, -1, 1, 0, false},
  };
  TMpfr Field(64), Sine(Bits), Cosine(Bits), Re(Bits), Im(Bits), Part(Bits), ExactAmplitude(Bits), ExactPhase(Bits);
  // MPFR converts long doubles with x87 arithmetic that must not trap on the huge phase.
  const TWideArithmetic Mode;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    mpfr_set_zero(Re.get(), 1);
    mpfr_set_zero(Im.get(), 1);
    for (const auto& [A, Phase] : {std::pair{Case.XA, Case.XP}, std::pair{Case.YA, Case.YP}}) {
      MpfrSet(Field.get(), Phase);
      mpfr_sin_cos(Sine.get(), Cosine.get(), Field.get(), MPFR_RNDN);
      MpfrSet(Field.get(), A);
      mpfr_fma(Re.get(), Cosine.get(), Field.get(), Re.get(), MPFR_RNDN);
      mpfr_fma(Im.get(), Sine.get(), Field.get(), Im.get(), MPFR_RNDN);
    }
    mpfr_hypot(ExactAmplitude.get(), Re.get(), Im.get(), MPFR_RNDN);
    mpfr_atan2(ExactPhase.get(), Im.get(), Re.get(), MPFR_RNDN);
    const TMpfrPolarFields Fields(Case.XA, Case.XP, Case.YA, Case.YP);
    const long double Near = std::isnan(Case.Near) ? mpfr_get_ld(ExactPhase.get(), MPFR_RNDN) : Case.Near;
    const std::optional<TBoundedMpfr> Amplitude = Fields.Amplitude(), Phase = Fields.Phase(Near);
    EXPECT_EQ(Amplitude.has_value(), !mpfr_zero_p(ExactAmplitude.get()));
    EXPECT_EQ(Phase.has_value(), Case.Given);
    if (!Case.Given) continue;
    const double Size = mpfr_get_d(ExactAmplitude.get(), MPFR_RNDN);
    for (const auto& [Computed, Exact, Tightest] : {std::tuple{&*Amplitude, ExactAmplitude.get(), Size * 0x1p-250},
                                                    std::tuple{&*Phase, ExactPhase.get(), 0x1p-248}}) {
      mpfr_sub(Part.get(), Computed->Value.get(), Exact, MPFR_RNDN);
      mpfr_abs(Part.get(), Part.get(), MPFR_RNDN);
      EXPECT_LE(mpfr_cmp(Part.get(), Computed->Error.get()), 0);
      EXPECT_LT(mpfr_get_d(Computed->Error.get(), MPFR_RNDU), Tightest);
    }
  }
}

}  // namespace
