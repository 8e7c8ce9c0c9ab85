// The exact polar sum of two inputs, computed with MPFR closely enough that each field is
// rounded correctly to the inputs' precision.
#pragma once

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
