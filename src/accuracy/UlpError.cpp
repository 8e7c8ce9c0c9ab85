#include "accuracy/UlpError.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "candidates/CandidateRegistry.h"

namespace {

// ErrorInUlps for a finite Value, with the exponent of Exact given.
template <class P>
double FiniteErrorInUlps(P Value, mpfr_srcptr Exact, mpfr_exp_t Exponent)
{
  // 128 bits keep the difference exact wherever it is a handful of ULPs, and its relative
  // error negligible where it is not.
  thread_local TMpfr Difference(128);
  MpfrSet(Difference.get(), Value);
  mpfr_sub(Difference.get(), Difference.get(), Exact, MPFR_RNDN);
  mpfr_abs(Difference.get(), Difference.get(), MPFR_RNDN);
  mpfr_mul_2si(Difference.get(), Difference.get(),
               SignificandBits<P> - std::max<mpfr_exp_t>(Exponent, MinNormalExponent<P>), MPFR_RNDN);
  return mpfr_get_d(Difference.get(), MPFR_RNDN);
}

}  // namespace

template <class P>
double ErrorInUlps(P Value, mpfr_srcptr Exact)
{
  if (!std::isfinite(Value)) return std::numeric_limits<double>::infinity();
  return FiniteErrorInUlps(Value, Exact, mpfr_zero_p(Exact) ? MinNormalExponent<P> : mpfr_get_exp(Exact));
}

// With the exponent fixed, the error is |Value - Exact| rounded to nearest twice (to 128 bits,
// to double) and scaled exactly: a function of |Value - Exact| that never decreases. So where
// Value lies outside the reach, the errors of its two ends bound all the others; an interval
// around Value holds distances down to zero, which no one double gives.
template <class P>
std::optional<double> ErrorInUlpsWithin(P Value, mpfr_srcptr Near, mpfr_srcptr Reach, mpfr_exp_t Exponent)
{
  if (!std::isfinite(Value)) return std::numeric_limits<double>::infinity();
  // Rounded outwards, the ends take in all the reach and perhaps a little more.
  TMpfr Low(mpfr_get_prec(Near)), High(mpfr_get_prec(Near)), Wider(64);
  mpfr_sub(Low.get(), Near, Reach, MPFR_RNDD);
  mpfr_add(High.get(), Near, Reach, MPFR_RNDU);
  MpfrSet(Wider.get(), Value);
  if (mpfr_lessequal_p(Low.get(), Wider.get()) && mpfr_lessequal_p(Wider.get(), High.get())) return std::nullopt;
  const double Least = FiniteErrorInUlps(Value, Low.get(), Exponent);
  if (FiniteErrorInUlps(Value, High.get(), Exponent) != Least) return std::nullopt;
  return Least;
}

#define VEMRIX_INSTANTIATE(Name, P, Suffix)       \
  template double ErrorInUlps<P>(P, mpfr_srcptr); \
  template std::optional<double> ErrorInUlpsWithin<P>(P, mpfr_srcptr, mpfr_srcptr, mpfr_exp_t);
VEMRIX_PRECISIONS(VEMRIX_INSTANTIATE)
#undef VEMRIX_INSTANTIATE
