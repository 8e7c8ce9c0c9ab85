#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "accuracy/ExactSum.h"
#include "accuracy/Mpfr.h"

namespace {

// Values far apart in magnitude, the largest and the smallest doubles among them, and runs
// of values that carry across the 64-bit words of the sum.
std::vector<double> AwkwardValues()
{
  std::vector<double> Values = {std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::min(),
                                1e300,
                                1e-300,
                                0.5,
                                3,
                                0,
                                0.1,
                                1e-17};
  for (int I = 0; I < 100; ++I) Values.push_back(std::ldexp(1.0 - std::ldexp(1.0, -53), 64 * (I % 33) - 1074 + I));
  return Values;
}

// The mean computed with MPFR alone, at a precision that holds every sum exactly.
double ReferenceMean(const std::vector<double>& Values)
{
  TMpfr Sum(4096), Term(53);
  mpfr_set_zero(Sum.get(), 1);
  for (double V : Values) {
    mpfr_set_d(Term.get(), V, MPFR_RNDN);
    mpfr_add(Sum.get(), Sum.get(), Term.get(), MPFR_RNDN);
  }
  mpfr_div_ui(Sum.get(), Sum.get(), Values.size(), MPFR_RNDN);
  return mpfr_get_d(Sum.get(), MPFR_RNDN);
}

TEST(ExactSumTest, TheSumIsExactWhateverTheOrderAndGrouping)
{
  std::vector<double> Values = AwkwardValues();
  TExactSum Forward;
  for (double V : Values) Forward.Add(V);
  EXPECT_EQ(Forward.Mean(Values.size()), ReferenceMean(Values));

  std::reverse(Values.begin(), Values.end());
  TExactSum Backward, Half;
  for (std::size_t I = 0; I < Values.size(); ++I) (I < Values.size() / 2 ? Backward : Half).Add(Values[I]);
  Backward.Add(Half);
  EXPECT_EQ(Backward, Forward);
  EXPECT_EQ(Backward.Text(), Forward.Text());

  // Sums whose top bits of a word meet carry into the next word.
  for (int Bit : {63, 127, 64 * 20 + 63}) {
    TExactSum A, B, Twice;
    A.Add(std::ldexp(1.0, Bit - 1074));
    B.Add(std::ldexp(1.0, Bit - 1074));
    A.Add(B);
    Twice.Add(std::ldexp(1.0, Bit + 1 - 1074));
    EXPECT_EQ(A, Twice) << Bit;
  }

  // A carry that runs on through two words of ones: bits 64 to 191 set (in units of the
  // smallest double), then twice bit 63, make exactly bit 192.
  TExactSum Ones, Carried;
  for (const auto& [Bits, Lowest] : {std::pair{53, 64}, std::pair{53, 117}, std::pair{22, 170}})
    Ones.Add(std::ldexp(std::ldexp(1.0, Bits) - 1, Lowest - 1074));
  for (int Twice = 0; Twice < 2; ++Twice) Ones.Add(std::ldexp(1.0, 63 - 1074));
  Carried.Add(std::ldexp(1.0, 192 - 1074));
  EXPECT_EQ(Ones, Carried);

  // A double sum would lose the small terms next to the large one; the exact one keeps them.
  TExactSum Small;
  for (int I = 0; I < 1000; ++I) Small.Add(0.25);
  Small.Add(1e20);
  EXPECT_EQ(Small.Text(), "0x15af1d78b58c4003e8p-2");
}

TEST(ExactSumTest, TheTextReadsBackExactly)
{
  TExactSum Infinite;
  Infinite.Add(1);
  Infinite.Add(std::numeric_limits<double>::infinity());
  EXPECT_EQ(Infinite.Text(), "inf");
  EXPECT_EQ(Infinite.Mean(2), std::numeric_limits<double>::infinity());
  EXPECT_EQ(TExactSum().Text(), "0");

  std::vector<TExactSum> Sums = {TExactSum(), Infinite};
  TExactSum Running;
  for (double V : AwkwardValues()) {
    Running.Add(V);
    Sums.push_back(Running);
  }
  for (const TExactSum& Sum : Sums) {
    const std::optional<TExactSum> Read = TExactSum::Parse(Sum.Text());
    ASSERT_TRUE(Read) << Sum.Text();
    EXPECT_EQ(*Read, Sum) << Sum.Text();
  }
  EXPECT_EQ(TExactSum::Parse("0x3p-1")->Mean(1), 1.5);
  for (const char* Bad :
       {"", "0x", "0xp3", "0x1p", "0x1p+3", "0X1p0", "0x1gp0", "0x1p-1075", "0x1p2200", "1.5", "-0x1p0"})
    EXPECT_FALSE(TExactSum::Parse(Bad)) << Bad;
}

}  // namespace
