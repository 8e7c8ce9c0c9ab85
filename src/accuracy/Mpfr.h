// A small owning handle for an MPFR number, and the conversions between MPFR and the three
// floating-point types of the candidates.
#pragma once

// <cstdint> first: mpfr.h declares its intmax_t functions only when that type is known.
#include <cstdint>

#include <mpfr.h>

class TMpfr {
 public:
  explicit TMpfr(mpfr_prec_t Bits) { mpfr_init2(Value, Bits); }
  TMpfr(TMpfr&& Other) noexcept
  {
    mpfr_init2(Value, MPFR_PREC_MIN);
    mpfr_swap(Value, Other.Value);
  }
  TMpfr& operator=(TMpfr&& Other) noexcept
  {
    mpfr_swap(Value, Other.Value);
    return *this;
  }
  TMpfr(const TMpfr&) = delete;
  TMpfr& operator=(const TMpfr&) = delete;
  ~TMpfr() { mpfr_clear(Value); }

  mpfr_ptr get() { return Value; }
  mpfr_srcptr get() const { return Value; }

 private:
  mpfr_t Value;
};

// Exact: every value of the three types fits in the 64 bits the callers give at least.
inline void MpfrSet(mpfr_ptr Target, long double V) { mpfr_set_ld(Target, V, MPFR_RNDN); }
inline void MpfrSet(mpfr_ptr Target, double V) { mpfr_set_d(Target, V, MPFR_RNDN); }
inline void MpfrSet(mpfr_ptr Target, float V) { mpfr_set_flt(Target, V, MPFR_RNDN); }

// Rounded to nearest, subnormals and overflow to infinity included.
template <class P>
P MpfrGet(mpfr_srcptr V);
template <>
inline long double MpfrGet<long double>(mpfr_srcptr V)
{
  return mpfr_get_ld(V, MPFR_RNDN);
}
template <>
inline double MpfrGet<double>(mpfr_srcptr V)
{
  return mpfr_get_d(V, MPFR_RNDN);
}
template <>
inline float MpfrGet<float>(mpfr_srcptr V)
{
  return mpfr_get_flt(V, MPFR_RNDN);
}
