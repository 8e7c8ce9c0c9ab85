// The correctly rounded polar sum the accuracy runs measure against, and the errors of a
// routine's fields from it: from the double-word sum whenever its proven bound decides them,
// from MPFR otherwise, with the same results either way.
#pragma once

#include <array>
#include <optional>

#include "accuracy/PolarSumReference.h"
#include "accuracy/WidePolarSum.h"

enum class TReferenceMethod {
  Wide,      // the double-word sum first, MPFR where its bound decides nothing
  MpfrOnly,  // MPFR for everything: the slower path the fast one is checked against
};

enum class TSumField { Amplitude, Phase };

// One input pair's reference. Not for sharing between threads: the MPFR reference is computed
// on first use, by whichever call needs it.
template <class P>
class TReferenceSum {
 public:
  TReferenceSum(const TPolarOf<P>& X, const TPolarOf<P>& Y, TReferenceMethod Method);

  // The fields of the exact sum, each rounded to nearest in P.
  TPolarOf<P> Rounded;

  // |Value - the field of the exact sum| in ULPs of P, the very double ErrorInUlps gives
  // against the MPFR reference. Needs TWideArithmetic.
  double ErrorInUlps(TSumField Field, P Value) const;

  // The MPFR reference, computed now if it was not yet. Needs TWideArithmetic where a field is
  // near the largest long double.
  const TPolarSumReference<P>& Mpfr() const;

  // Whether the rounding needed MPFR, and whether anything did so far (a field of the sum
  // computed alone included).
  bool RoundedByMpfr() const { return !Wide; }
  bool UsedMpfr() const { return MpfrSum.has_value() || MpfrFields.has_value(); }
  bool UsedWholeMpfrReference() const { return MpfrSum.has_value(); }

 private:
  TPolarOf<P> X, Y;
  // The double-word sum, kept only when it decided both roundings.
  std::optional<TWidePolarSum> Wide;
  // How far the MPFR reference's fields may lie from the exact ones.
  long double AmplitudeDeviation = 0, PhaseDeviation = 0;
  mutable std::optional<TPolarSumReference<P>> MpfrSum;
  // Where the double-word bound leaves an error undecided: the field alone with MPFR, before
  // the whole reference. Each field is computed once, if at all.
  mutable std::optional<TMpfrPolarFields> MpfrFields;
  mutable std::array<std::optional<std::optional<TBoundedMpfr>>, 2> MpfrField;
  TReferenceMethod Method;

  // The errors measured last, per field: the routines measured against one input mostly return
  // the same few values, and the fast path can take many steps to decide an error, MPFR more.
  struct TMeasured {
    P Value;
    double Ulps;
  };
  static constexpr std::size_t Remembered = 4;
  mutable std::array<std::array<TMeasured, Remembered>, 2> Measured{};
  mutable std::array<std::size_t, 2> MeasuredCount{};

  double MeasureErrorInUlps(bool OfAmplitude, P Value) const;
  const std::optional<TBoundedMpfr>& FieldAlone(bool OfAmplitude) const;
};
