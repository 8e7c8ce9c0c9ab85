#include "accuracy/PolarSumReference.h"

#include <algorithm>
#include <cmath>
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

// A + Sign·B exactly, for A and B of any precisions: enough bits for both operands' and a carry.
TMpfr ExactSum(mpfr_srcptr A, mpfr_srcptr B, int Sign = 1)
{
  mpfr_prec_t Bits = std::max(mpfr_get_prec(A), mpfr_get_prec(B));
  if (!mpfr_zero_p(A) && !mpfr_zero_p(B)) {
    const mpfr_exp_t Top = std::max(mpfr_get_exp(A), mpfr_get_exp(B));
    const mpfr_exp_t Bottom = std::min(mpfr_get_exp(A) - mpfr_get_prec(A), mpfr_get_exp(B) - mpfr_get_prec(B));
    Bits = Top - Bottom + 1;
  }
  TMpfr Sum(Bits);
  if (Sign > 0) mpfr_add(Sum.get(), A, B, MPFR_RNDN);
  else mpfr_sub(Sum.get(), A, B, MPFR_RNDN);
  return Sum;
}

// (A + Sign·B) / 2 exactly.
TMpfr ExactHalfSum(mpfr_srcptr A, mpfr_srcptr B, int Sign)
{
  TMpfr Sum = ExactSum(A, B, Sign);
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

namespace {

// The fields computed alone, at the first working precision of the whole reference: their
// bounds, some 2^-250 of the field, leave an error in ULPs undecided only where it lies about
// that close to where its double changes.
constexpr mpfr_prec_t FieldBits = FirstWorkingBits;

}  // namespace

// With m = (XP + YP)/2 and d = (XP - YP)/2, X + Y = e^(i·m)·(XA·e^(i·d) + YA·e^(-i·d))
// = e^(i·m)·(p + i·q), p = (XA + YA)·cos d, q = (XA - YA)·sin d, with m, d, XA ± YA exact.
// Each part is a product, so it keeps the relative accuracy of its sine or cosine whatever
// cancels in X + Y: with ε = 2^-FieldBits, each correctly rounded operation at FieldBits is
// within ε of its exact result relatively, so p and q within 2ε + ε² of theirs.
TMpfrPolarFields::TMpfrPolarFields(long double XAmplitude, long double XPhase, long double YAmplitude,
                                   long double YPhase)
    : Mean(MPFR_PREC_MIN), Re(FieldBits), Im(FieldBits)
{
  constexpr mpfr_prec_t InputBits = 64;
  TMpfr XA(InputBits), XP(InputBits), YA(InputBits), YP(InputBits);
  MpfrSet(XA.get(), XAmplitude);
  MpfrSet(XP.get(), XPhase);
  MpfrSet(YA.get(), YAmplitude);
  MpfrSet(YP.get(), YPhase);
  Mean = ExactHalfSum(XP.get(), YP.get(), 1);
  TMpfr Sine(FieldBits), Cosine(FieldBits);
  mpfr_sin_cos(Sine.get(), Cosine.get(), ExactHalfSum(XP.get(), YP.get(), -1).get(), MPFR_RNDN);
  // Twice the exact half sums: (XA ± YA)·x = 2·((XA ± YA)/2·x), the doubling exact.
  mpfr_mul(Re.get(), ExactHalfSum(XA.get(), YA.get(), 1).get(), Cosine.get(), MPFR_RNDN);
  mpfr_mul(Im.get(), ExactHalfSum(XA.get(), YA.get(), -1).get(), Sine.get(), MPFR_RNDN);
  mpfr_mul_2ui(Re.get(), Re.get(), 1, MPFR_RNDN);
  mpfr_mul_2ui(Im.get(), Im.get(), 1, MPFR_RNDN);
}

// |X + Y| = hypot(p, q): scaling p and q by factors within 1 ± (2ε + ε²) scales their hypot
// within the same, and its rounding adds ε, so the result Ã lies within 3.01ε·A of the exact A,
// and A ≤ Ã/(1 - 3.01ε): |Ã - A| ≤ 4ε·Ã.
std::optional<TBoundedMpfr> TMpfrPolarFields::Amplitude() const
{
  TBoundedMpfr Field{TMpfr(FieldBits), TMpfr(BoundBits)};
  mpfr_hypot(Field.Value.get(), Re.get(), Im.get(), MPFR_RNDN);
  if (mpfr_zero_p(Field.Value.get())) return std::nullopt;
  mpfr_abs(Field.Error.get(), Field.Value.get(), MPFR_RNDU);
  mpfr_mul_2si(Field.Error.get(), Field.Error.get(), 2 - FieldBits, MPFR_RNDU);
  return Field;
}

// arg(X + Y) ≡ m + atan2(q, p) (mod 2π). From any approximation φ0 of the phase, with
// α = m - φ0 exact, e^(-i·φ0)·(X + Y) = e^(i·α)·(p + i·q) = d + i·n, n = p·sin α + q·cos α =
// A·sin(φ - φ0) and d = p·cos α - q·sin α = A·cos(φ - φ0): φ ≡ φ0 + atan(n/d) while d > 0, and
// atan z = z - z³/3 within |z|^5/5. One sine and cosine at 256 bits instead of an arctangent,
// whose cost is several times theirs.
std::optional<TBoundedMpfr> TMpfrPolarFields::Phase(long double Near) const
{
  if (!(std::fabs(Near) <= 4)) return std::nullopt;
  const std::optional<TBoundedMpfr> Size = Amplitude();
  if (!Size) return std::nullopt;
  TMpfr Start(64), Sine(FieldBits), Cosine(FieldBits);
  MpfrSet(Start.get(), Near);
  mpfr_sin_cos(Sine.get(), Cosine.get(), ExactSum(Mean.get(), Start.get(), -1).get(), MPFR_RNDN);
  TMpfr N(FieldBits), D(FieldBits);
  mpfr_fmma(N.get(), Re.get(), Sine.get(), Im.get(), Cosine.get(), MPFR_RNDN);
  mpfr_fmms(D.get(), Re.get(), Cosine.get(), Im.get(), Sine.get(), MPFR_RNDN);

  // Each product is within (1 + 2ε + ε²)(1 + ε) - 1 ≤ 3.01ε of its exact value, and
  // |p·sin α| + |q·cos α| ≤ A (Cauchy-Schwarz, cos² + sin² = 1), so with the rounding of the
  // result |Ñ - n| ≤ 3.01ε·A + ε·|Ñ|, and so for D. As A ≤ Ã·(1 + 4ε), the point (D̃, Ñ) lies
  // within Reach = 8ε·Ã + ε·(|Ñ| + |D̃|) of (d, n).
  TMpfr Reach(BoundBits), LeastSize(BoundBits), Bound(BoundBits);
  mpfr_set_zero(Reach.get(), 1);
  AddRoundingError(Reach.get(), Size->Value.get(), FieldBits - 2);
  AddRoundingError(Reach.get(), N.get(), FieldBits + 1);
  AddRoundingError(Reach.get(), D.get(), FieldBits + 1);
  // A ≥ Ã - 4ε·Ã. Where D̃ > Reach, d > 0; with Reach ≤ A, the angle between the two points is
  // at most asin(Reach/A) ≤ 2·Reach/A.
  mpfr_sub(LeastSize.get(), Size->Value.get(), Size->Error.get(), MPFR_RNDD);
  if (!mpfr_greater_p(D.get(), Reach.get()) || !mpfr_lessequal_p(Reach.get(), LeastSize.get())) return std::nullopt;
  mpfr_mul_2ui(Bound.get(), Reach.get(), 1, MPFR_RNDU);
  mpfr_div(Bound.get(), Bound.get(), LeastSize.get(), MPFR_RNDU);

  // z̃ = Ñ/D̃ rounded (ε·|z̃|, through atan, 1-Lipschitz), z̃³/3 from three roundings (3.01ε of
  // a term below 2^-100·|z̃|, well within a further ε·|z̃|), and the series' remainder.
  TMpfr Z(FieldBits), Cube(FieldBits), Turn(FieldBits), Remainder(BoundBits);
  mpfr_div(Z.get(), N.get(), D.get(), MPFR_RNDN);
  if (!mpfr_zero_p(Z.get()) && mpfr_get_exp(Z.get()) > -50) return std::nullopt;
  mpfr_sqr(Cube.get(), Z.get(), MPFR_RNDN);
  mpfr_mul(Cube.get(), Cube.get(), Z.get(), MPFR_RNDN);
  mpfr_div_ui(Cube.get(), Cube.get(), 3, MPFR_RNDN);
  mpfr_sub(Turn.get(), Z.get(), Cube.get(), MPFR_RNDN);
  AddRoundingError(Bound.get(), Z.get(), FieldBits);  // 2ε·|z̃|
  AddRoundingError(Bound.get(), Turn.get(), FieldBits + 1);
  mpfr_abs(Remainder.get(), Z.get(), MPFR_RNDU);
  mpfr_pow_ui(Remainder.get(), Remainder.get(), 5, MPFR_RNDU);
  mpfr_add(Bound.get(), Bound.get(), Remainder.get(), MPFR_RNDU);

  // φ0 + the turn, one rounding, |φ0 + turn| < 3π; then by a turn of 2π (rounded: 8ε) into
  // [-π, π] where the side is certain.
  TBoundedMpfr Field{TMpfr(FieldBits), std::move(Bound)};
  mpfr_add(Field.Value.get(), Start.get(), Turn.get(), MPFR_RNDN);
  AddRoundingError(Field.Error.get(), Field.Value.get(), FieldBits + 1);
  TMpfr PiBelow(FieldBits), PiAbove(FieldBits), Distance(FieldBits);
  mpfr_const_pi(PiBelow.get(), MPFR_RNDD);
  mpfr_const_pi(PiAbove.get(), MPFR_RNDU);
  mpfr_abs(Distance.get(), Field.Value.get(), MPFR_RNDU);
  mpfr_add(Distance.get(), Distance.get(), Field.Error.get(), MPFR_RNDU);
  if (mpfr_lessequal_p(Distance.get(), PiBelow.get())) return Field;
  mpfr_abs(Distance.get(), Field.Value.get(), MPFR_RNDD);
  mpfr_sub(Distance.get(), Distance.get(), Field.Error.get(), MPFR_RNDD);
  if (!mpfr_greater_p(Distance.get(), PiAbove.get())) return std::nullopt;
  TMpfr TwoPi(FieldBits);
  mpfr_const_pi(TwoPi.get(), MPFR_RNDN);
  mpfr_mul_2ui(TwoPi.get(), TwoPi.get(), 1, MPFR_RNDN);
  if (mpfr_sgn(Field.Value.get()) > 0) mpfr_sub(Field.Value.get(), Field.Value.get(), TwoPi.get(), MPFR_RNDN);
  else mpfr_add(Field.Value.get(), Field.Value.get(), TwoPi.get(), MPFR_RNDN);
  AddRoundingError(Field.Error.get(), TwoPi.get(), FieldBits + 1);
  AddRoundingError(Field.Error.get(), Field.Value.get(), FieldBits + 1);
  return Field;
}

#define VEMRIX_INSTANTIATE(Name, P, Suffix) \
  template TPolarSumReference<P> PolarSumReference<P>(const TPolarOf<P>&, const TPolarOf<P>&);
VEMRIX_PRECISIONS(VEMRIX_INSTANTIATE)
#undef VEMRIX_INSTANTIATE
