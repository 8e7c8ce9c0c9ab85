#include "accuracy/PolarSumReference.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// Each attempt doubles the working precision, from a start that leaves well over a hundred
// bits to spare for the cancellation in X + Y of the inputs measured.
constexpr mpfr_prec_t FirstWorkingBits = 256;
constexpr mpfr_prec_t LastWorkingBits = mpfr_prec_t(1) << 17;
// Error bounds are small numbers rounded upwards; their own precision hardly matters.
constexpr mpfr_prec_t BoundBits = 32;

// The value of P nearest to every number within Bound of V, if they all share one.
template <class P>
bool RoundsUniquely(mpfr_srcptr V, mpfr_srcptr Bound, P& Rounded)
{
  if (mpfr_zero_p(Bound)) {
    Rounded = MpfrGet<P>(V);
    return true;
  }
  TMpfr Low(mpfr_get_prec(V)), High(mpfr_get_prec(V));
  mpfr_sub(Low.get(), V, Bound, MPFR_RNDD);
  mpfr_add(High.get(), V, Bound, MPFR_RNDU);
  const P LowRounded = MpfrGet<P>(Low.get());
  if (LowRounded != MpfrGet<P>(High.get())) return false;
  Rounded = LowRounded;
  return true;
}

// Bound += |V|·2^(1-W): at least the rounding error of a correctly rounded operation at W bits
// whose result is V, and at least |V| times the error 2^-W of a rounded sine or cosine.
void AddRoundingError(mpfr_ptr Bound, mpfr_srcptr V, mpfr_prec_t W)
{
  TMpfr Error(BoundBits);
  mpfr_abs(Error.get(), V, MPFR_RNDU);
  mpfr_mul_2si(Error.get(), Error.get(), 1 - W, MPFR_RNDU);
  mpfr_add(Bound, Bound, Error.get(), MPFR_RNDU);
}

// (A + Sign·B) / 2 exactly, for inputs of at most 64 significant bits.
TMpfr ExactHalfSum(mpfr_srcptr A, mpfr_srcptr B, int Sign)
{
  const mpfr_exp_t Gap = mpfr_zero_p(A) || mpfr_zero_p(B) ? 0 : std::abs(mpfr_get_exp(A) - mpfr_get_exp(B));
  TMpfr Sum(66 + Gap);
  if (Sign > 0) mpfr_add(Sum.get(), A, B, MPFR_RNDN);
  else mpfr_sub(Sum.get(), A, B, MPFR_RNDN);
  mpfr_div_2ui(Sum.get(), Sum.get(), 1, MPFR_RNDN);
  return Sum;
}

// Some sums have a rational field that may lie exactly halfway between two values of P, where
// no approximation, however close, decides the rounding; these are taken exactly.
// Equal phases: X + Y = (XA + YA)·e^(i·XP), so |X + Y| = |XA + YA|.
bool TakeExactAmplitude(mpfr_srcptr XA, mpfr_srcptr XP, mpfr_srcptr YA, mpfr_srcptr YP, TMpfr& Amplitude)
{
  if (!mpfr_equal_p(XP, YP)) return false;
  Amplitude = ExactHalfSum(XA, YA, 1);
  mpfr_mul_2ui(Amplitude.get(), Amplitude.get(), 1, MPFR_RNDN);
  mpfr_abs(Amplitude.get(), Amplitude.get(), MPFR_RNDN);
  return true;
}

// Equal amplitudes A: X + Y = 2A·cos(d)·e^(i·m) with d = (XP - YP)/2 and m = (XP + YP)/2, so
// the phase is m itself when A·cos d > 0 and |m| < π. cos d is never zero for a rational
// d ≠ 0 and keeps its sign when correctly rounded; m, rational, is never ±π.
bool TakeExactPhase(mpfr_srcptr XA, mpfr_srcptr XP, mpfr_srcptr YA, mpfr_srcptr YP, mpfr_prec_t W, TMpfr& Phase)
{
  if (!mpfr_equal_p(XA, YA) || mpfr_zero_p(XA)) return false;
  TMpfr Mean = ExactHalfSum(XP, YP, 1), Cosine(W), PiBelow(W);
  mpfr_cos(Cosine.get(), ExactHalfSum(XP, YP, -1).get(), MPFR_RNDN);
  mpfr_const_pi(PiBelow.get(), MPFR_RNDD);
  if (mpfr_sgn(Cosine.get()) != mpfr_sgn(XA) || mpfr_cmpabs(Mean.get(), PiBelow.get()) >= 0) return false;
  Phase = std::move(Mean);
  return true;
}

}  // namespace

template <class P>
TPolarSumReference<P> PolarSumReference(const TPolarOf<P>& X, const TPolarOf<P>& Y)
{
  constexpr mpfr_prec_t InputBits = 64;
  TMpfr XA(InputBits), XP(InputBits), YA(InputBits), YP(InputBits);
  MpfrSet(XA.get(), X.Amplitude);
  MpfrSet(XP.get(), X.Phase);
  MpfrSet(YA.get(), Y.Amplitude);
  MpfrSet(YP.get(), Y.Phase);

  for (mpfr_prec_t W = FirstWorkingBits; W <= LastWorkingBits; W *= 2) {
    TMpfr SX(W), CX(W), SY(W), CY(W), Re(W), Im(W), Amplitude(W), Phase(W);
    // Every operation is correctly rounded to W bits, argument reduction of any phase
    // included; a non-zero ternary value says the result was rounded.
    const bool XRounded = mpfr_sin_cos(SX.get(), CX.get(), XP.get(), MPFR_RNDN) != 0;
    const bool YRounded = mpfr_sin_cos(SY.get(), CY.get(), YP.get(), MPFR_RNDN) != 0;
    const bool ReRounded = mpfr_fmma(Re.get(), XA.get(), CX.get(), YA.get(), CY.get(), MPFR_RNDN) != 0;
    const bool ImRounded = mpfr_fmma(Im.get(), XA.get(), SX.get(), YA.get(), SY.get(), MPFR_RNDN) != 0;
    const bool AmplitudeRounded = mpfr_hypot(Amplitude.get(), Re.get(), Im.get(), MPFR_RNDN) != 0;
    const bool PhaseRounded = mpfr_atan2(Phase.get(), Im.get(), Re.get(), MPFR_RNDN) != 0;
    const bool AmplitudeExact = TakeExactAmplitude(XA.get(), XP.get(), YA.get(), YP.get(), Amplitude);
    const bool PhaseExact = TakeExactPhase(XA.get(), XP.get(), YA.get(), YP.get(), W, Phase);

    // RectError bounds the distance of (Re, Im) from the exact sum by |re error| + |im error|.
    // A rounded sine or cosine is off by at most 2^-W, so an operand whose sine and cosine
    // were rounded moves each part by at most |amplitude|·2^-W; a rounded fmma adds the
    // rounding of its result. Operands of amplitude zero and exact sums add nothing, which
    // keeps sums with an exact answer exact.
    TMpfr RectError(BoundBits), AmplitudeError(BoundBits), PhaseError(BoundBits);
    mpfr_set_zero(RectError.get(), 1);
    if (XRounded) AddRoundingError(RectError.get(), XA.get(), W);
    if (YRounded) AddRoundingError(RectError.get(), YA.get(), W);
    if (ReRounded) AddRoundingError(RectError.get(), Re.get(), W);
    if (ImRounded) AddRoundingError(RectError.get(), Im.get(), W);
    // |Amplitude - |X + Y|| ≤ RectError (the triangle inequality) + the rounding of hypot.
    mpfr_set_zero(AmplitudeError.get(), 1);
    if (!AmplitudeExact) {
      mpfr_set(AmplitudeError.get(), RectError.get(), MPFR_RNDU);
      if (AmplitudeRounded) AddRoundingError(AmplitudeError.get(), Amplitude.get(), W);
    }
    mpfr_set_zero(PhaseError.get(), 1);
    if (!PhaseExact && !mpfr_zero_p(RectError.get())) {
      // The angle between the exact sum and a point within RectError of it, when RectError
      // is below the sum's magnitude M, is at most asin(RectError / M) ≤ 2·RectError / M.
      // Near the negative real axis the point may lie across the branch cut of atan2: then
      // more bits are needed to tell +π from -π.
      TMpfr LeastMagnitude(BoundBits), AbsIm(BoundBits);
      mpfr_sub(LeastMagnitude.get(), Amplitude.get(), AmplitudeError.get(), MPFR_RNDD);
      mpfr_abs(AbsIm.get(), Im.get(), MPFR_RNDD);
      const bool NearBranchCut = mpfr_sgn(Re.get()) < 0 && mpfr_lessequal_p(AbsIm.get(), RectError.get());
      if (NearBranchCut || mpfr_lessequal_p(LeastMagnitude.get(), RectError.get())) continue;
      mpfr_mul_2si(PhaseError.get(), RectError.get(), 1, MPFR_RNDU);
      mpfr_div(PhaseError.get(), PhaseError.get(), LeastMagnitude.get(), MPFR_RNDU);
    }
    if (!PhaseExact && PhaseRounded) AddRoundingError(PhaseError.get(), Phase.get(), W);

    TPolarOf<P> Rounded;
    if (RoundsUniquely(Amplitude.get(), AmplitudeError.get(), Rounded.Amplitude) &&
        RoundsUniquely(Phase.get(), PhaseError.get(), Rounded.Phase))
      return {Rounded, std::move(Amplitude), std::move(Phase), W};
  }
  throw std::runtime_error("the polar sum cannot be rounded correctly at " + std::to_string(LastWorkingBits) + " bits");
}

#define VEMRIX_INSTANTIATE(Name, P, Suffix) \
  template TPolarSumReference<P> PolarSumReference<P>(const TPolarOf<P>&, const TPolarOf<P>&);
VEMRIX_PRECISIONS(VEMRIX_INSTANTIATE)
#undef VEMRIX_INSTANTIATE
