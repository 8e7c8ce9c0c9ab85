#include "accuracy/AccuracyInputs.h"

#include <random>

#include "accuracy/Mpfr.h"

namespace {

using TEngine = std::mt19937_64;

// Uniform in 0 .. Count-1, without the bias of a plain remainder: draws in the incomplete
// last block of Count values are rejected.
std::uint64_t UniformBelow(TEngine& Engine, std::uint64_t Count)
{
  const std::uint64_t Excess = (UINT64_MAX % Count + 1) % Count;  // 2^64 mod Count
  for (;;) {
    const std::uint64_t Draw = Engine();
    if (Excess == 0 || Draw <= UINT64_MAX - Excess) return Draw % Count;
  }
}

// A value of P in [Low, Low + Width]: Low + Width·k / 2^p for a random p-bit k, rounded to P.
template <class P>
P UniformBetween(TEngine& Engine, mpfr_srcptr Low, mpfr_srcptr Width)
{
  constexpr int Bits = SignificandBits<P>;
  TMpfr Fraction(64), V(256);
  mpfr_set_uj_2exp(Fraction.get(), Engine() >> (64 - Bits), -Bits, MPFR_RNDN);
  mpfr_fma(V.get(), Width, Fraction.get(), Low, MPFR_RNDN);
  return MpfrGet<P>(V.get());
}

// The value of P nearest to 10^Exponent.
template <class P>
P PowerOfTen(long Exponent)
{
  TMpfr Ten(8), Power(SignificandBits<P>);
  mpfr_set_ui(Ten.get(), 10, MPFR_RNDN);
  mpfr_pow_si(Power.get(), Ten.get(), Exponent, MPFR_RNDN);
  return MpfrGet<P>(Power.get());
}

template <class P>
std::vector<P> SweepValues()
{
  const long Lowest = PrecisionOf<P> == TPrecision::Single ? -19 : -25;
  std::vector<P> Values;
  for (long Exponent = Lowest; Exponent <= 18; ++Exponent) Values.push_back(PowerOfTen<P>(Exponent));
  return Values;
}

}  // namespace

const char* InputSetName(TInputSet Set)
{
  switch (Set) {
    case TInputSet::Data: return "data";
    case TInputSet::Sweep: return "sweep";
    case TInputSet::Circle: return "circle";
  }
  return "?";
}

template <class P>
std::vector<TInputPair<P>> GenerateInputs(TInputSet Set, std::size_t Count, std::uint64_t Seed)
{
  std::seed_seq Stream{static_cast<std::uint32_t>(Seed), static_cast<std::uint32_t>(Seed >> 32),
                       static_cast<std::uint32_t>(Set),
                       static_cast<std::uint32_t>(PrecisionOf<P>)};
  TEngine Engine(Stream);

  const std::vector<P> Sweep = Set == TInputSet::Sweep ? SweepValues<P>() : std::vector<P>();
  TMpfr AmplitudeLow(64), AmplitudeWidth(64), PhaseLow(256), PhaseWidth(256);
  mpfr_set_d(AmplitudeLow.get(), 0.5, MPFR_RNDN);
  mpfr_set_d(AmplitudeWidth.get(), 1.5, MPFR_RNDN);
  mpfr_const_pi(PhaseLow.get(), MPFR_RNDN);
  mpfr_neg(PhaseLow.get(), PhaseLow.get(), MPFR_RNDN);
  mpfr_mul_si(PhaseWidth.get(), PhaseLow.get(), -2, MPFR_RNDN);

  // One field at a time, in the order X.Amplitude, X.Phase, Y.Amplitude, Y.Phase.
  auto DrawField = [&](bool IsPhase) -> P {
    switch (Set) {
      case TInputSet::Data: return static_cast<P>(1 + UniformBelow(Engine, 1000));
      case TInputSet::Sweep: return Sweep[UniformBelow(Engine, Sweep.size())];
      case TInputSet::Circle:
        return IsPhase ? UniformBetween<P>(Engine, PhaseLow.get(), PhaseWidth.get())
                       : UniformBetween<P>(Engine, AmplitudeLow.get(), AmplitudeWidth.get());
    }
    return 0;
  };
  std::vector<TInputPair<P>> Pairs(Count);
  for (TInputPair<P>& Pair : Pairs) {
    Pair.X.Amplitude = DrawField(false);
    Pair.X.Phase = DrawField(true);
    Pair.Y.Amplitude = DrawField(false);
    Pair.Y.Phase = DrawField(true);
  }
  return Pairs;
}

template std::vector<TInputPair<long double>> GenerateInputs<long double>(TInputSet, std::size_t, std::uint64_t);
template std::vector<TInputPair<double>> GenerateInputs<double>(TInputSet, std::size_t, std::uint64_t);
template std::vector<TInputPair<float>> GenerateInputs<float>(TInputSet, std::size_t, std::uint64_t);
