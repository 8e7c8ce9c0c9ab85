// Double-word arithmetic on the x87's 64-bit significands: a value is the unevaluated sum Hi + Lo
// of two long doubles, about 128 bits, with a bound on its distance from the number it stands
// for carried along. Every rule below is exact or has a proven relative error, so the bound
// holds whatever the inputs; code that needs a correctly rounded result accepts a value only
// when its bound decides the rounding.
//
// The rules hold only under the x87's round-to-nearest at 64-bit precision, with no overflow
// and no underflow; the callers run them under TWideArithmetic and keep magnitudes far from
// either end of the exponent range. The error-free transformations are Knuth's TwoSum,
// Dekker's FastTwoSum and his product with Veltkamp's split; the double-word rules and their
// bounds are those of Joldes, Muller and Popescu ("Tight and rigorous error bounds for basic
// building blocks of double-word arithmetic", ACM TOMS 44, 2017), with u = 2^-64.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/X87State.h"

// The x87 control word the rules need, loaded for the guard's lifetime: every exception masked,
// 64-bit precision, round to nearest. The caller's word (a user's choice of precision, rounding
// or traps) comes back when it ends, after the flags the arithmetic raised are cleared: an
// inexact result flagged here must not trap at the caller's next instruction. The arithmetic
// must not be moved across the switch, so it runs in functions the compiler cannot see into
// from the guard's side (noipa). Library work on long doubles (MPFR reading one, fmt or glibc
// converting one) runs under it too: near the largest value it overflows in the x87 unit on
// the way, which the program's own word would trap. Loading a control word stalls the unit, so
// it is loaded only when it differs: under the default word, and in a guard within a guard,
// nothing is loaded at all.
class TWideArithmetic {
 public:
  TWideArithmetic() : Saved(X87GetControlWord())
  {
    if (Saved != Needed) X87LoadControlWord(Needed);
  }
  ~TWideArithmetic()
  {
    X87ClearExceptions();
    if (Saved != Needed) X87LoadControlWord(Saved);
  }
  TWideArithmetic(const TWideArithmetic&) = delete;
  TWideArithmetic& operator=(const TWideArithmetic&) = delete;

 private:
  static constexpr std::uint16_t Needed = 0x037F;
  std::uint16_t Saved;
};

namespace Wide {

// The unit roundoff of a 64-bit significand, and its square: the scale of every bound.
inline constexpr long double U = 0x1p-64L;
inline constexpr long double U2 = 0x1p-128L;

// The 64-bit significand and the biased exponent of a long double, read from its bits: libm's
// frexp and ldexp cost more than all the arithmetic around them.
inline std::uint64_t SignificandOf(long double V)
{
  std::uint64_t Significand;
  std::memcpy(&Significand, &V, sizeof Significand);
  return Significand;
}

// E with V = F·2^E, 1/2 ≤ |F| < 1, for a normal V ≠ 0 (frexp's exponent).
inline int ExponentOf(long double V)
{
  std::uint16_t SignAndExponent;
  std::memcpy(&SignAndExponent, reinterpret_cast<const unsigned char*>(&V) + 8, sizeof SignAndExponent);
  return (SignAndExponent & 0x7FFF) - 16382;
}

// 2^K exactly, for -16382 ≤ K ≤ 16383.
inline long double PowerOfTwo(int K)
{
  long double V = 0;
  const std::uint64_t Significand = std::uint64_t(1) << 63;
  const auto SignAndExponent = static_cast<std::uint16_t>(K + 16383);
  std::memcpy(&V, &Significand, sizeof Significand);
  std::memcpy(reinterpret_cast<unsigned char*>(&V) + 8, &SignAndExponent, sizeof SignAndExponent);
  return V;
}

struct TPair {
  long double Hi = 0;
  long double Lo = 0;
};

// Hi + Lo = A + B exactly.
inline TPair TwoSum(long double A, long double B)
{
  const long double S = A + B;
  const long double BVirtual = S - A;
  const long double AVirtual = S - BVirtual;
  return {S, (A - AVirtual) + (B - BVirtual)};
}

// Hi + Lo = A + B exactly, for |A| ≥ |B| or A = 0.
inline TPair FastTwoSum(long double A, long double B)
{
  const long double S = A + B;
  return {S, B - (S - A)};
}

// Hi + Lo = A exactly, each half 32 bits wide (Veltkamp, with the factor 2^32 + 1).
inline TPair Split(long double A)
{
  const long double Gamma = A * 4294967297.0L;
  const long double Hi = Gamma - (Gamma - A);
  return {Hi, A - Hi};
}

// Hi + Lo = A·B exactly (Dekker).
inline TPair TwoProduct(long double A, long double B)
{
  const long double P = A * B;
  const TPair SA = Split(A), SB = Split(B);
  return {P, ((SA.Hi * SB.Hi - P) + SA.Hi * SB.Lo + SA.Lo * SB.Hi) + SA.Lo * SB.Lo};
}

// Relative error ≤ 2u² (DWPlusFP).
inline TPair Add(TPair X, long double Y)
{
  const TPair S = TwoSum(X.Hi, Y);
  return FastTwoSum(S.Hi, X.Lo + S.Lo);
}

// Relative error ≤ 3u² + 13u³ (AccurateDWPlusDW), cancellation included.
inline TPair Add(TPair X, TPair Y)
{
  const TPair S = TwoSum(X.Hi, Y.Hi);
  const TPair T = TwoSum(X.Lo, Y.Lo);
  const TPair V = FastTwoSum(S.Hi, S.Lo + T.Hi);
  return FastTwoSum(V.Hi, T.Lo + V.Lo);
}

// Relative error ≤ 1.5u² + 4u³ (DWTimesFP1).
inline TPair Multiply(TPair X, long double Y)
{
  const TPair C = TwoProduct(X.Hi, Y);
  const TPair T = FastTwoSum(C.Hi, X.Lo * Y);
  return FastTwoSum(T.Hi, T.Lo + C.Lo);
}

// Relative error ≤ 7u² (DWTimesDW1).
inline TPair Multiply(TPair X, TPair Y)
{
  const TPair C = TwoProduct(X.Hi, Y.Hi);
  return FastTwoSum(C.Hi, C.Lo + (X.Hi * Y.Lo + X.Lo * Y.Hi));
}

inline TPair Negate(TPair X) { return {-X.Hi, -X.Lo}; }

// A double-word value and a bound on its distance from the exact number it approximates. The
// bounds are sums and products of non-negative terms rounded to nearest: each operation may
// fall short of the exact bound by a factor 1 - u, and a few thousand of them by far less than
// the factor 1 + 2^-50 that Inflated applies before any bound is used.
struct TBounded {
  TPair V;
  long double Error = 0;
};

inline long double Magnitude(TPair X) { return std::fabs(X.Hi); }

// The representation error of a value converted exactly from a long double is zero; of a
// constant rounded to double-word, at most u²·|value| (Hi and Lo each rounded to nearest).
inline TBounded Exact(long double V) { return {{V, 0}, 0}; }

// The rules' relative errors, rounded up and taken relative to the computed |Hi|, which is
// within a factor 1 + 2u of the exact result: 2u² → 2.01u², written 3u² and so on.
inline TBounded operator+(const TBounded& X, const TBounded& Y)
{
  const TPair Z = Add(X.V, Y.V);
  return {Z, X.Error + Y.Error + 4 * U2 * Magnitude(Z)};
}

inline TBounded operator-(const TBounded& X, const TBounded& Y) { return X + TBounded{Negate(Y.V), Y.Error}; }

// |xy - x̂ŷ| ≤ |x̂|·ey + |ŷ|·ex + ex·ey, then the rule's own 7u².
inline TBounded operator*(const TBounded& X, const TBounded& Y)
{
  const TPair Z = Multiply(X.V, Y.V);
  const long double Propagated =
      Magnitude(X.V) * (1 + 2 * U) * Y.Error + Magnitude(Y.V) * (1 + 2 * U) * X.Error + X.Error * Y.Error;
  return {Z, Propagated + 8 * U2 * Magnitude(Z)};
}

// Times an exact long double: the error scales by |Y|, then the rule's own 1.5u².
inline TBounded operator*(const TBounded& X, long double Y)
{
  const TPair Z = Multiply(X.V, Y);
  return {Z, std::fabs(Y) * X.Error + 2 * U2 * Magnitude(Z)};
}

inline TBounded operator-(const TBounded& X) { return {Negate(X.V), X.Error}; }

// The bound to use: the computed one enlarged past every rounding of its own arithmetic.
inline long double Inflated(long double Bound) { return Bound * (1 + 0x1p-50L); }

}  // namespace Wide
