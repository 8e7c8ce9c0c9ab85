// What the accuracy code needs to know of a precision, keyed by the type of its fields.
#pragma once

#include <limits>
#include <span>

#include "candidates/CandidateRegistry.h"
#include "numeric/ComplexDataTypesUnit.h"

template <class P>
struct TPrecisionTraits;

template <>
struct TPrecisionTraits<long double> {
  using TPolar = TPolarComplexE;
  using TFunc = TVemrixFuncE;
  static constexpr TPrecision Precision = TPrecision::Extended;
  static std::span<const TCandidate<TVemrixFuncE>> Candidates() { return ExtendedCandidates(); }
};

template <>
struct TPrecisionTraits<double> {
  using TPolar = TPolarComplexD;
  using TFunc = TVemrixFuncD;
  static constexpr TPrecision Precision = TPrecision::Double;
  static std::span<const TCandidate<TVemrixFuncD>> Candidates() { return DoubleCandidates(); }
};

template <>
struct TPrecisionTraits<float> {
  using TPolar = TPolarComplexS;
  using TFunc = TVemrixFuncS;
  static constexpr TPrecision Precision = TPrecision::Single;
  static std::span<const TCandidate<TVemrixFuncS>> Candidates() { return SingleCandidates(); }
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
