// The exact polar sum of two inputs, computed with MPFR closely enough that each field is
// rounded correctly to the inputs' precision.
#pragma once

#include <optional>

#include "accuracy/Mpfr.h"
#include "candidates/CandidateRegistry.h"

template <class P>
struct TPolarSumReference {
  // The fields of the exact sum, each rounded to nearest in P.
  TPolarOf<P> Rounded;
  // The fields at the working precision: far closer to the exact ones than any ULP of P, so
  // errors are measured against them.
  TMpfr Amplitude;
  TMpfr Phase;
  // The precision (bits) at which the rounding was proven.
  mpfr_prec_t WorkingBits;
};

// The phase of the sum lies in [-π, π] (atan2 of its rectangular parts); phases of any size are
// reduced exactly. Throws std::runtime_error when even the largest working precision cannot
// decide a rounding, which no finite input whose sum is not zero should need.
template <class P>
TPolarSumReference<P> PolarSumReference(const TPolarOf<P>& X, const TPolarOf<P>& Y);

// One field of the exact sum at 256 bits and a bound on its distance from the exact field, for
// errors that a cruder approximation leaves undecided: far cheaper than the whole reference
// (one sine and cosine of exact arguments for the amplitude, two for the phase, no arctangent).
struct TBoundedMpfr {
  TMpfr Value;
  TMpfr Error;
};

class TMpfrPolarFields {
 public:
  // The fields of any precision, each exact as a long double. Needs TWideArithmetic where one
  // is near the largest long double.
  TMpfrPolarFields(long double XA, long double XP, long double YA, long double YP);

  // Nothing where the bound cannot be made to hold: a sum of zero, a phase within its bound of
  // ±π. The phase starts from Near, any approximation of it, and gives nothing unless Near is
  // within some 2^-50 of it.
  std::optional<TBoundedMpfr> Amplitude() const;
  std::optional<TBoundedMpfr> Phase(long double Near) const;

 private:
  // X + Y = e^(i·m)·(p + i·q): see the constructor.
  TMpfr Mean, Re, Im;
};
