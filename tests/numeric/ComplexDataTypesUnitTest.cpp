/*
 * Checks conversions between rectangular and polar complex numbers where x87 details show: signed
 * zeros, the rounding of pi and the control word. The fixture supplies the state the tests start
 * from. The last test changes the precision and rounding selections between conversions, so the
 * order of its calls decides the mode each result is computed in.
 */
#include "numeric/ComplexDataTypesUnit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "X87TestSupport.h"

namespace {

using ComplexDataTypesUnitTest = TStartStateTest;

struct TRectToPolarCase {
  double Re, Im;
  double Amplitude, Phase;  // compared bit for bit, so the sign of a zero phase counts
};

TEST_F(ComplexDataTypesUnitTest, RectToPolarFollowsFpatanForSignedZerosAndTheNegativeAxis)
{
  const double Pi = std::numbers::pi;
  // FPATAN looks at the sign of a zero imaginary part: with Re -2.0, an Im of +0.0 gives pi and an
  // Im of -0.0 gives -pi. A real part of -0.0 counts as negative too.
  const TRectToPolarCase Cases[] = {
      {+0.0, +0.0, 0, +0.0}, {-0.0, +0.0, 0, Pi},  {-0.0, -0.0, 0, -Pi},
      {-2.0, +0.0, 2, Pi},   {-2.0, -0.0, 2, -Pi}, {3.0, 4.0, 5, std::atan2(4.0, 3.0)},
  };
  for (const TRectToPolarCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << "Re " << Case.Re << " Im " << Case.Im);
    TPolarComplexD D;
    RectToPolarD({Case.Re, Case.Im}, D);
    EXPECT_EQ(BitsOf(D.Amplitude), BitsOf(Case.Amplitude));
    EXPECT_EQ(BitsOf(D.Phase), BitsOf(Case.Phase));
    TPolarComplexS S;
    RectToPolarS({float(Case.Re), float(Case.Im)}, S);
    EXPECT_EQ(BitsOf(S.Phase), BitsOf(float(Case.Phase)));
    TPolarComplexE E;
    RectToPolarE({Case.Re, Case.Im}, E);
    EXPECT_EQ(std::signbit(E.Phase), std::signbit(Case.Phase));
    // The extended phase carries more bits of pi than the double expectation, hence a tolerance. A
    // tolerance cannot tell -0.0 from +0.0, so the sign has its own check.
    EXPECT_NEAR(double(E.Phase), Case.Phase, 1e-15);
  }
}

TEST_F(ComplexDataTypesUnitTest, RoundedPiLeavesATinyImaginaryPartSoOppositeVectorsDoNotCancel)
{
  TRectComplexD A, B, C;
  TPolarComplexD Z;
  PolarToRectD({1, 0}, A);
  PolarToRectD({1, std::numbers::pi}, B);
  EXPECT_EQ(B.Re, -1.0);
  // The sine of the double nearest to pi is about 1.2e-16. The sum below is therefore about (0,
  // 1.2e-16): a tiny amplitude at a quarter turn.
  EXPECT_NE(B.Im, 0.0);
  EXPECT_LT(std::fabs(B.Im), 1e-15);
  RectAddD(A, B, C);
  RectToPolarD(C, Z);
  EXPECT_GT(Z.Amplitude, 0.0);
  EXPECT_NEAR(std::fabs(Z.Phase), std::numbers::pi / 2, 1e-15);

  PolarToRectD({-1, 0}, B);
  RectAddD(A, B, C);
  RectToPolarD(C, Z);
  EXPECT_EQ(Z.Amplitude, 0.0) << "a negative amplitude at phase 0 cancels exactly";
}

TEST_F(ComplexDataTypesUnitTest, ResultsFollowTheControlWordInForce)
{
  // Under precision control "Single" even the extended square root rounds to 24 bits.
  TPolarComplexE Nearest, SinglePrecision;
  RectToPolarE({1, 1}, Nearest);
  PrecisionSelection().Choose(0);
  RectToPolarE({1, 1}, SinglePrecision);
  // A 64-bit significand rounded to 24 bits ends in 64 - 24 = 40 zero bits, the ones this mask
  // selects.
  EXPECT_NE(BitsOf(Nearest.Amplitude).Significand & 0xFFFFFFFFFF, 0u);
  EXPECT_EQ(BitsOf(SinglePrecision.Amplitude).Significand & 0xFFFFFFFFFF, 0u);

  // Rounding toward plus infinity changes the final stores of the narrower types.
  PrecisionSelection().Choose(2);
  TPolarComplexS Up, Down;
  RoundingSelection().Choose(2);
  RectToPolarS({1, 1}, Up);
  RoundingSelection().Choose(1);
  RectToPolarS({1, 1}, Down);
  EXPECT_GT(Up.Amplitude, Down.Amplitude);
  // The two results are the neighbouring floats on either side of the square root of 2.
  EXPECT_EQ(std::nextafter(Down.Amplitude, 2.0f), Up.Amplitude);
}

}  // namespace
