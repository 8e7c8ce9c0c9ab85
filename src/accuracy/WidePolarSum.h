// The polar sum of two inputs in double-word arithmetic, with a proven bound on each field's
// distance from the exact sum: the fast path of the reference, which accepts it only when the
// bound decides what it needs.
#pragma once

#include <optional>

#include "accuracy/WideFloat.h"

struct TWideSines {
  Wide::TBounded Sine;
  Wide::TBounded Cosine;
};

// sin and cos of any finite Phase, each within its bound of the exact value. The argument is
// reduced by 2/π to some 190 bits below the unit whatever its size, so huge phases cost no
// more than small ones. Needs TWideArithmetic.
TWideSines WideSinCos(long double Phase);

struct TWidePolarSum {
  // |Amplitude - |X + Y|| ≤ Amplitude.Error and |Phase - arg(X + Y)| ≤ Phase.Error, the phase
  // in [-π, π] as atan2 of the sum's parts.
  Wide::TBounded Amplitude;
  Wide::TBounded Phase;
};

// Nothing where the bounds cannot be made to hold or would decide nothing: a field not finite,
// an amplitude zero or beyond 2^±2000, a sum so cancelled that the error reaches its size, or
// one within the error of the negative real axis, where the phase's sign is in doubt. Runs
// under TWideArithmetic itself.
std::optional<TWidePolarSum> WidePolarSum(long double XA, long double XP, long double YA, long double YP);

// The value of P nearest to every number within Bound of V, if they all share one that is
// normal, not a power of two (so the spacing is the same on both sides) and not halfway
// between two of them. Needs TWideArithmetic.
template <class P>
std::optional<P> RoundedUniquely(Wide::TPair V, long double Bound);

// |Value - E| in ULPs of P at E, as ErrorInUlps measures it against a reference that MPFR
// computed to at least 256 bits, for every E within Bound of Exact: nothing unless all of them
// give the same double. Deviation bounds how far that MPFR reference may lie from the exact
// value, and the rounding ErrorInUlps makes to 128 bits on its way is allowed for too. Exact
// is the field whose rounding Rounded (normal, not a power of two) was decided, so E's
// exponent is Rounded's. Needs TWideArithmetic, which a caller measuring many values sets once.
template <class P>
std::optional<double> WideErrorInUlps(P Value, P Rounded, Wide::TPair Exact, long double Bound, long double Deviation);
