// Errors in units in the last place (ULP) of a precision.
#pragma once

#include <optional>

#include "accuracy/Mpfr.h"

// |Value - Exact| in ULPs of P at Exact: 2^(e - SignificandBits<P>) for Exact's exponent e
// (2^(e-1) ≤ |Exact| < 2^e), never less than the spacing of P's subnormals, which is also
// the ULP of an exact zero. The ULP is that of the exact value, not of Value: a result
// rounded across a power of two is still measured in the finer spacing below it. A NaN or an
// infinite Value is infinitely far off.
template <class P>
double ErrorInUlps(P Value, mpfr_srcptr Exact);

// The double ErrorInUlps gives for every Exact within Reach of Near whose exponent is Exponent,
// if they all give the same one; nothing otherwise.
template <class P>
std::optional<double> ErrorInUlpsWithin(P Value, mpfr_srcptr Near, mpfr_srcptr Reach, mpfr_exp_t Exponent);
