#include "accuracy/UlpError.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "candidates/CandidateRegistry.h"

template <class P>
double ErrorInUlps(P Value, mpfr_srcptr Exact)
{
  if (!std::isfinite(Value)) return std::numeric_limits<double>::infinity();
  const mpfr_exp_t Exponent =
      mpfr_zero_p(Exact) ? MinNormalExponent<P> : std::max<mpfr_exp_t>(mpfr_get_exp(Exact), MinNormalExponent<P>);
  // 128 bits keep the difference exact wherever it is a handful of ULPs, and its relative
  // error negligible where it is not.
  thread_local TMpfr Difference(128);
  MpfrSet(Difference.get(), Value);
  mpfr_sub(Difference.get(), Difference.get(), Exact, MPFR_RNDN);
  mpfr_abs(Difference.get(), Difference.get(), MPFR_RNDN);
  mpfr_mul_2si(Difference.get(), Difference.get(), SignificandBits<P> - Exponent, MPFR_RNDN);
  return mpfr_get_d(Difference.get(), MPFR_RNDN);
}

#define VEMRIX_INSTANTIATE(Name, P, Suffix) template double ErrorInUlps<P>(P, mpfr_srcptr);
VEMRIX_PRECISIONS(VEMRIX_INSTANTIATE)
#undef VEMRIX_INSTANTIATE
