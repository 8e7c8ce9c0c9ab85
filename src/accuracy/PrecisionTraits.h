// What the accuracy code needs to know of a precision, keyed by the type of its fields.
#pragma once

#include <limits>

#include "numeric/CandidateRegistry.h"
#include "numeric/ComplexDataTypesUnit.h"

template <class P>
struct TPrecisionTraits;

template <>
struct TPrecisionTraits<long double> {
  using TPolar = TPolarComplexE;
  using TFunc = TVemrixFuncE;
  static constexpr TPrecision Precision = TPrecision::Extended;
};

template <>
struct TPrecisionTraits<double> {
  using TPolar = TPolarComplexD;
  using TFunc = TVemrixFuncD;
  static constexpr TPrecision Precision = TPrecision::Double;
};

template <>
struct TPrecisionTraits<float> {
  using TPolar = TPolarComplexS;
  using TFunc = TVemrixFuncS;
  static constexpr TPrecision Precision = TPrecision::Single;
};

template <class P>
using TPolarOf = typename TPrecisionTraits<P>::TPolar;
template <class P>
using TVemrixFuncOf = typename TPrecisionTraits<P>::TFunc;

// Significand bits including the leading one: 64, 53, 24.
template <class P>
inline constexpr int SignificandBits = std::numeric_limits<P>::digits;
// The exponent of the smallest normal number in MPFR's convention (0.5 × 2^e): the ULP below
// it stays that of the subnormals, 2^(MinNormalExponent - SignificandBits).
template <class P>
inline constexpr int MinNormalExponent = std::numeric_limits<P>::min_exponent;
