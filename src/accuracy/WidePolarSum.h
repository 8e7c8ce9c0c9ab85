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

// sin and cos of any finite Phase, Hi + Lo, each within its bound of the exact value; both
// halves zero or of magnitude 2^-5000 at least. The argument is reduced by 2/π to some 190 bits
// below the unit whatever its size, so huge phases cost no more than small ones. Needs
// TWideArithmetic. The whole numbers from -1000 to 1000 come from a table that
// ComputeWideSinCos made, the same to the last bit; any other phase is computed.
TWideSines WideSinCos(Wide::TPair Phase);
TWideSines ComputeWideSinCos(Wide::TPair Phase);  // always computed

// A field of the sum as an exact long double and a small offset from it, which keeps its own
// relative accuracy: |Base + Offset - the exact field| ≤ Offset.Error. A sum dominated by one
// operand is that operand's field and a correction, so the correction, and the distance of a
// routine's result from the sum, are known to some 120 bits of their own size, however small.
struct TWideField {
  long double Base = 0;
  Wide::TBounded Offset;
};

struct TWidePolarSum {
  TWideField Amplitude;
  TWideField Phase;  // in [-π, π], atan2 of the sum's parts
};

// Nothing where the bounds cannot be made to hold or would decide nothing: a field not finite,
// an amplitude zero or beyond 2^±2000, a phase nearer zero than 2^-4000, a sum so cancelled
// that the error reaches its size, or one within the error of the negative real axis, where
// the phase's sign is in doubt. Runs under TWideArithmetic itself.
std::optional<TWidePolarSum> WidePolarSum(long double XA, long double XP, long double YA, long double YP);

// The value of P nearest to every number the field may be, if they all share one that is
// normal, not a power of two (so the spacing is the same on both sides) and not halfway
// between two of them. Needs TWideArithmetic.
template <class P>
std::optional<P> RoundedUniquely(const TWideField& Field);

// |Value - E| in ULPs of P at E, as ErrorInUlps measures it against a reference that MPFR
// computed to at least 256 bits, for every E the field may be: nothing unless all of them give
// the same double. Deviation bounds how far that MPFR reference may lie from the exact value,
// and the rounding ErrorInUlps makes to 128 bits on its way is allowed for too. Rounded is
// the field's rounding, decided (normal, not a power of two), so E's exponent is Rounded's.
// Needs TWideArithmetic, which a caller measuring many values sets once.
template <class P>
std::optional<double> WideErrorInUlps(P Value, P Rounded, const TWideField& Exact, long double Deviation);
