#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AccuracyTestSupport.h"
#include "accuracy/PolarSumReference.h"
#include "accuracy/UlpError.h"

namespace {

template <class P>
class UlpErrorTest : public testing::Test {
 protected:
  static constexpr int Bits = SignificandBits<P>;

  // Base + Fraction · 2^UlpExponent, exactly.
  static TMpfr Exact(P Base, double Fraction, long UlpExponent)
  {
    TMpfr V(256), Part(64);
    MpfrSet(V.get(), Base);
    mpfr_set_d(Part.get(), Fraction, MPFR_RNDN);
    mpfr_mul_2si(Part.get(), Part.get(), UlpExponent, MPFR_RNDN);
    mpfr_add(V.get(), V.get(), Part.get(), MPFR_RNDN);
    return V;
  }
};

TYPED_TEST_SUITE(UlpErrorTest, TPrecisionTypes);

TYPED_TEST(UlpErrorTest, ErrorIsMeasuredInTheUlpOfTheExactValue)
{
  using P = TypeParam;
  constexpr int Bits = TestFixture::Bits;
  const P Up = std::numeric_limits<P>::infinity();
  const P Least = std::numeric_limits<P>::denorm_min();
  const long LeastExponent = std::numeric_limits<P>::min_exponent - Bits;
  struct TCase {
    const char* What;
    TMpfr Exact;
    P Value;
    double Ulps;
  };
  TCase Cases[] = {
      // 1.25 + 3/8 ULP: the rounded value is 3/8 off; its neighbour on the far side 1 more.
      {"inside a binade", this->Exact(1.25, 0.375, 1 - Bits), P(1.25), 0.375},
      {"inside a binade", this->Exact(1.25, 0.375, 1 - Bits), std::nextafter(P(1.25), P(0)), 1.375},
      {"negative", this->Exact(-1.25, -0.375, 1 - Bits), std::nextafter(P(-1.25), P(0)), 1.375},
      // Just above 1 the ULP is 2^(1-p); the value below 1 lies only half an ULP further.
      {"above a power of two", this->Exact(1, 0.125, 1 - Bits), P(1), 0.125},
      {"above a power of two", this->Exact(1, 0.125, 1 - Bits), std::nextafter(P(1), P(0)), 0.625},
      // Just below 1 the ULP is 2^-p: 1 is 1/8 off, the value above it two ULPs further.
      {"below a power of two", this->Exact(1, -0.125, -Bits), P(1), 0.125},
      {"below a power of two", this->Exact(1, -0.125, -Bits), std::nextafter(P(1), Up), 2.125},
      // Zero and the subnormals share the spacing of the least subnormal.
      {"zero", this->Exact(0, 0, 0), P(0), 0},
      {"zero", this->Exact(0, 0, 0), Least, 1},
      {"zero", this->Exact(0, 0, 0), -Least, 1},
      {"subnormal", this->Exact(3 * Least, 0.25, LeastExponent), 3 * Least, 0.25},
      {"subnormal", this->Exact(3 * Least, 0.25, LeastExponent), 4 * Least, 0.75},
      {"infinite", this->Exact(1, 0, 0), Up, std::numeric_limits<double>::infinity()},
      {"NaN", this->Exact(1, 0, 0), std::numeric_limits<P>::quiet_NaN(), std::numeric_limits<double>::infinity()},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(ErrorInUlps<P>(Case.Value, Case.Exact.get()), Case.Ulps) << Case.What << " " << Case.Value;
}

// The references of real sums: each rounded field is at most half an ULP off, and the next
// value away from the exact one exactly one ULP more, as long as no power of two lies between.
TYPED_TEST(UlpErrorTest, CorrectlyRoundedFieldsAreWithinHalfAnUlp)
{
  using P = TypeParam;
  const P Phases[] = {0.5, 1, 3, 100, 1e6, 1e15};
  for (P XP : Phases)
    for (P YP : Phases) {
      const TPolarSumReference<P> Reference = PolarSumReference<P>({1.5, XP}, {0.75, YP});
      for (auto [Rounded, Exact] : {std::pair{Reference.Rounded.Amplitude, Reference.Amplitude.get()},
                                    std::pair{Reference.Rounded.Phase, Reference.Phase.get()}}) {
        const double Error = ErrorInUlps<P>(Rounded, Exact);
        EXPECT_LE(Error, 0.5) << XP << " " << YP;
        TMpfr RoundedExactly(64);
        MpfrSet(RoundedExactly.get(), Rounded);
        const P Away = mpfr_cmp(RoundedExactly.get(), Exact) >= 0
                           ? std::nextafter(Rounded, std::numeric_limits<P>::infinity())
                           : std::nextafter(Rounded, -std::numeric_limits<P>::infinity());
        if (std::ilogb(Away) == std::ilogb(Rounded)) {
          EXPECT_NEAR(ErrorInUlps<P>(Away, Exact), Error + 1, 1e-12) << XP << " " << YP;
        }
      }
    }
}

// Every exact value within the reach gives ErrorInUlps's double, or nothing is given: a reach
// far below the double's resolution of the error decides it, one that spans a step of that
// double or takes in the value itself does not.
TYPED_TEST(UlpErrorTest, AnErrorIsGivenOnlyWhereTheWholeReachAgrees)
{
  using P = TypeParam;
  constexpr int Bits = TestFixture::Bits;
  const P Value = 1.25, Below = std::nextafter(Value, P(0));
  struct TCase {
    const char* What;
    P Value;
    double Fraction;     // the exact value: 1.25 + Fraction ULP
    long ReachExponent;  // the reach, 2^ReachExponent ULP
    bool Given;
  };
  const TCase Cases[] = {
      {"near a value", Value, 0.375, -120, true},
      {"near its neighbour", Below, 0.375, -120, true},
      // Near an error of 1/3 ULP the doubles lie 2^-54 apart: a reach of 2^-56 ULP stays within
      // half a step of the error, one of 2^-54 takes in the next double.
      {"within half a step", Value, 1.0 / 3, -56, true},
      {"a step", Value, 1.0 / 3, -54, false},
      {"many steps", Value, 1.0 / 3, -40, false},
      {"the value itself", Value, 0, -120, false},
  };
  const long UlpExponent = 1 - Bits;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    const TMpfr Near = this->Exact(P(1.25), Case.Fraction, UlpExponent);
    TMpfr Reach(32);
    mpfr_set_ui_2exp(Reach.get(), 1, Case.ReachExponent + UlpExponent, MPFR_RNDN);
    const std::optional<double> Within = ErrorInUlpsWithin<P>(Case.Value, Near.get(), Reach.get(), 1);
    ASSERT_EQ(Within.has_value(), Case.Given);
    if (Within) {
      EXPECT_EQ(*Within, ErrorInUlps<P>(Case.Value, Near.get()));
    }
  }
  // Not finite, the error is infinite whatever the reference.
  TMpfr Reach(32);
  mpfr_set_ui(Reach.get(), 1, MPFR_RNDN);
  EXPECT_EQ(ErrorInUlpsWithin<P>(std::numeric_limits<P>::infinity(), this->Exact(1, 0, 0).get(), Reach.get(), 1),
            std::numeric_limits<double>::infinity());
}

}  // namespace
