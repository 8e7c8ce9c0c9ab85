/*
 * Checks the small x87 operations and judgements that a validation is built from. The constants
 * are compared bit by bit; comparison, division and relative error are run under the program's
 * control word, where an invalid operation or a zero divisor raises an exception whose message
 * Outcome returns. The last test pins down both sides of the tolerance limit.
 */
#include "validation/ValidationArithmetic.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "ValidationTestSupport.h"

namespace {

using ValidationArithmeticTest = TStartStateTest;

// A quiet NaN, because a signalling one would raise invalid operation even in an unordered
// comparison and so would not tell the two kinds apart.
constexpr long double NaN = std::numeric_limits<long double>::quiet_NaN();

TEST(ValidationConstantsTest, EachIsTheNearestValueOfItsTypeToItsDecimal)
{
  const TExtendedBits E[] = {{0x3FC3, 0x9392EE8E921D5D07},
                             {0x3FAB, 0xF79687AED3EEC551},
                             {0x4041, 0x9C2007651B250000},
                             {0x4002, 0xA000000000000000},
                             {0x7FFE, 0xECB12AED7F5875E1}};
  const uint64_t D[] = {0x3D3C25C268497682, 0x3ABEF2D0F5DA7DD9, 0x44138400ECA364A0, 0x4024000000000000,
                        0x7FEE42D130773B76};
  const uint32_t S[] = {0x38D1B717, 0x1FEC1E4A, 0x609C2007, 0x41200000, 0x7F7FC99E};
  const auto Fields = [](const auto& C) {
    return std::array{C.Tolerance, C.SweepStart, C.SweepLimit, C.SweepFactor, C.OverflowAmplitude};
  };
  for (int I = 0; I < 5; ++I) {
    SCOPED_TRACE(testing::Message() << "constant " << I << " (T, start, L, F, O)");
    EXPECT_EQ(BitsOf(Fields(ValidationConstants<TPrecision::Extended>)[I]), E[I]);
    EXPECT_EQ(BitsOf(Fields(ValidationConstants<TPrecision::Double>)[I]), D[I]);
    EXPECT_EQ(BitsOf(Fields(ValidationConstants<TPrecision::Single>)[I]), S[I]);
  }
}

TEST_F(ValidationArithmeticTest, ComparisonsAreOrderedAndANaNRaisesInvalidOperation)
{
  EXPECT_TRUE(X87Greater(2, 1));
  EXPECT_FALSE(X87Greater(1, 2));
  EXPECT_FALSE(X87Greater(1, 1));
  EXPECT_TRUE(X87Equal(0, -0.0L));
  // 1e-4950L is a denormal extended value: tiny, but it must not count as zero.
  EXPECT_FALSE(X87Equal(0, 1e-4950L));

  // The compiler's own comparison of a NaN (quiet for ==) would simply say false.
  EXPECT_EQ(Outcome([] { return X87Greater(NaN, 1); }), "Invalid floating point operation");
  EXPECT_EQ(Outcome([] { return X87Greater(1, NaN); }), "Invalid floating point operation");
  EXPECT_EQ(Outcome([] { return X87Equal(NaN, 0); }), "Invalid floating point operation");

  // With invalid operation masked (by a candidate, say), unordered is never "greater" nor "equal".
  X87LoadControlWord(StartControlWord | 0x0001);
  EXPECT_FALSE(X87Greater(NaN, 1));
  EXPECT_FALSE(X87Greater(1, NaN));
  EXPECT_FALSE(X87Equal(NaN, NaN));
  // The masked comparisons left the invalid operation flag set. If it stayed, unmasking the
  // exception later would make the next waiting x87 instruction raise it.
  X87ClearExceptions();
}

TEST_F(ValidationArithmeticTest, TheRelativeErrorDividesByTheMagnitudeAndTrapsOnAZeroDivisor)
{
  EXPECT_EQ(RelativeError(-1, 1, -1), 2) << "a negative divisor must not make q negative";
  // The third argument is the divisor: the distance from 3 to 4 is 1, and 1 / 2 = 0.5.
  EXPECT_EQ(RelativeError(3, 4, 2), 0.5L);
  // A nonzero difference over zero is a zero divide, while 0 / 0 is an invalid operation, so the
  // two raise different exceptions.
  EXPECT_EQ(Outcome([] { return RelativeError(0, 2, 0) > 0; }), "Floating point division by zero");
  EXPECT_EQ(Outcome([] { return RelativeError(0, 0, 0) > 0; }), "Invalid floating point operation");
}

TEST_F(ValidationArithmeticTest, TheSweepLimitQuotientIsFormedAtRunTimeUnderTheControlWord)
{
  const long double L = ValidationConstants<TPrecision::Extended>.SweepLimit,
                    F = ValidationConstants<TPrecision::Extended>.SweepFactor;
  EXPECT_EQ(X87Divide(L, F), 9e18L);
  PrecisionSelection().Choose(0);  // "Single": the quotient keeps 24 significand bits
  // 9e18 is 2 to the 18th times an odd number of 45 bits, so 24 bits cannot hold it and the
  // rounding shows. A quotient folded by the compiler would ignore the control word.
  EXPECT_EQ(X87Divide(L, F), static_cast<long double>(9e18f));
  EXPECT_NE(X87Divide(L, F), 9e18L);
}

TEST(ValidationJudgementTest, QEqualToTFailsAFixedCaseButPassesTheSweep)
{
  for (long double T : {static_cast<long double>(ValidationConstants<TPrecision::Extended>.Tolerance),
                        static_cast<long double>(ValidationConstants<TPrecision::Double>.Tolerance),
                        static_cast<long double>(ValidationConstants<TPrecision::Single>.Tolerance)}) {
    SCOPED_TRACE(testing::Message() << "T = " << T);
    // Widening T to long double is exact, so nextafter gives the closest extended neighbours of
    // the limit: a fixed case needs q < T, the sweep rejects only q > T.
    EXPECT_FALSE(FixedCaseAccepts(T, T));
    EXPECT_TRUE(FixedCaseAccepts(std::nextafter(T, 0.0L), T));
    EXPECT_FALSE(SweepRejects(T, T));
    EXPECT_TRUE(SweepRejects(std::nextafter(T, 1.0L), T));
  }
}

}  // namespace
