#include "accuracy/ReferenceSum.h"

#include <algorithm>
#include <cmath>

#include "accuracy/UlpError.h"

template <class P>
TReferenceSum<P>::TReferenceSum(const TPolarOf<P>& X, const TPolarOf<P>& Y, TReferenceMethod Method)
    : X(X), Y(Y), Method(Method)
{
  // MPFR reads long doubles with x87 arithmetic, which a user's control word could make trap
  // or round short; both paths run under the one the double-word sums need.
  const TWideArithmetic Mode;
  if (Method == TReferenceMethod::Wide) {
    Wide = WidePolarSum(X.Amplitude, X.Phase, Y.Amplitude, Y.Phase);
    if (Wide) {
      const std::optional<P> Amplitude = RoundedUniquely<P>(Wide->Amplitude);
      const std::optional<P> Phase = RoundedUniquely<P>(Wide->Phase);
      if (Amplitude && Phase) {
        Rounded = {*Amplitude, *Phase};
        // The MPFR path starts at 256 bits, where its own bounds (that it accepts only when
        // they decide the rounding) come to at most 2^-253·(|XA| + |YA| + |Z|) for the
        // amplitude and 2^-252·(2·(|XA| + |YA|)/|Z| + 1) for the phase; the wide path
        // succeeded, so |Z| is far above those errors and at least half the rounded amplitude.
        const long double Operands = std::fabs(static_cast<long double>(X.Amplitude)) + std::fabs(Y.Amplitude);
        const long double Size = std::fabs(static_cast<long double>(Rounded.Amplitude));
        AmplitudeDeviation = 0x1p-250L * (Operands + Size);
        PhaseDeviation = 0x1p-248L * (4 * Operands / Size + 1);
        return;
      }
      Wide.reset();
    }
  }
  Rounded = Mpfr().Rounded;
}

template <class P>
const TPolarSumReference<P>& TReferenceSum<P>::Mpfr() const
{
  if (!MpfrSum) MpfrSum.emplace(PolarSumReference<P>(X, Y));
  return *MpfrSum;
}

template <class P>
double TReferenceSum<P>::ErrorInUlps(TSumField Field, P Value) const
{
  const bool OfAmplitude = Field == TSumField::Amplitude;
  // The path the fast one is measured and checked against stays as it was.
  if (Method == TReferenceMethod::MpfrOnly) return MeasureErrorInUlps(OfAmplitude, Value);
  // Equal values have equal errors (+0 and -0 too: the error is a distance); a NaN is never
  // found, and costs nothing to measure.
  auto& Known = Measured[OfAmplitude ? 0 : 1];
  std::size_t& Count = MeasuredCount[OfAmplitude ? 0 : 1];
  for (std::size_t I = 0; I < std::min(Count, Remembered); ++I)
    if (Known[I].Value == Value) return Known[I].Ulps;
  const double Ulps = MeasureErrorInUlps(OfAmplitude, Value);
  Known[Count++ % Remembered] = {Value, Ulps};
  return Ulps;
}

template <class P>
double TReferenceSum<P>::MeasureErrorInUlps(bool OfAmplitude, P Value) const
{
  if (Wide) {
    const std::optional<double> Ulps = WideErrorInUlps<P>(Value, OfAmplitude ? Rounded.Amplitude : Rounded.Phase,
                                                          OfAmplitude ? Wide->Amplitude : Wide->Phase,
                                                          OfAmplitude ? AmplitudeDeviation : PhaseDeviation);
    if (Ulps) return *Ulps;
    // The field to 256 bits: the MPFR reference lies within Deviation of the exact field, the
    // field within its bound; the reference rounds to the field's rounding, normal and not a
    // power of two, so it lies in that rounding's binade and has its exponent.
    if (const std::optional<TBoundedMpfr>& Field = FieldAlone(OfAmplitude)) {
      TMpfr Reach(64);  // the deviation exactly, the sum rounded up
      MpfrSet(Reach.get(), OfAmplitude ? AmplitudeDeviation : PhaseDeviation);
      mpfr_add(Reach.get(), Reach.get(), Field->Error.get(), MPFR_RNDU);
      const P Rounding = OfAmplitude ? Rounded.Amplitude : Rounded.Phase;
      const std::optional<double> Within =
          ErrorInUlpsWithin<P>(Value, Field->Value.get(), Reach.get(), Wide::ExponentOf(Rounding));
      if (Within) return *Within;
    }
  }
  return ::ErrorInUlps<P>(Value, OfAmplitude ? Mpfr().Amplitude.get() : Mpfr().Phase.get());
}

template <class P>
const std::optional<TBoundedMpfr>& TReferenceSum<P>::FieldAlone(bool OfAmplitude) const
{
  auto& Field = MpfrField[OfAmplitude ? 0 : 1];
  if (!Field) {
    if (!MpfrFields) MpfrFields.emplace(X.Amplitude, X.Phase, Y.Amplitude, Y.Phase);
    Field = OfAmplitude ? MpfrFields->Amplitude() : MpfrFields->Phase(Wide->Phase.Base + Wide->Phase.Offset.V.Hi);
  }
  return *Field;
}

#define VEMRIX_INSTANTIATE(Name, P, Suffix) template class TReferenceSum<P>;
VEMRIX_PRECISIONS(VEMRIX_INSTANTIATE)
#undef VEMRIX_INSTANTIATE
