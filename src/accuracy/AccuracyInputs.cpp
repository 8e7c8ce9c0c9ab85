#include "accuracy/AccuracyInputs.h"

#include <cmath>
#include <limits>

#include "accuracy/Mpfr.h"
#include "accuracy/RandomStream.h"

namespace {

// The draws of one input pair: a stream keyed by the seed, the set and the precision, indexed
// by the pair's index.
using TPairEngine = TRandomStream;

// Uniform in 0 .. Count-1, without the bias of a plain remainder: draws in the incomplete
// last block of Count values are rejected.
std::uint64_t UniformBelow(TPairEngine& Engine, std::uint64_t Count)
{
  const std::uint64_t Excess = (UINT64_MAX % Count + 1) % Count;  // 2^64 mod Count
  for (;;) {
    const std::uint64_t Draw = Engine();
    if (Excess == 0 || Draw <= UINT64_MAX - Excess) return Draw % Count;
  }
}

// A value of P in [Low, Low + Width]: Low + Width·k / 2^p for a random p-bit k, rounded to P.
template <class P>
P UniformBetween(TPairEngine& Engine, mpfr_srcptr Low, mpfr_srcptr Width)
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

// The powers of ten the validation sweep of P stands for: from its start, a factor apart, while
// below its limit over its factor.
template <class P>
std::vector<P> SweepValues()
{
  const TValidationConstants<P>& Sweep = TTraitsOf<P>::Validation;
  const long double Below = static_cast<long double>(Sweep.SweepLimit) / Sweep.SweepFactor;
  const long Step = std::lround(std::log10(static_cast<long double>(Sweep.SweepFactor)));
  std::vector<P> Values;
  for (long Exponent = std::lround(std::log10(static_cast<long double>(Sweep.SweepStart)));
       PowerOfTen<P>(Exponent) < Below; Exponent += Step)
    Values.push_back(PowerOfTen<P>(Exponent));
  return Values;
}

// V moved Steps values of P up (Steps > 0) or down.
template <class P>
P Stepped(P V, int Steps)
{
  for (; Steps > 0; --Steps) V = std::nextafter(V, std::numeric_limits<P>::infinity());
  for (; Steps < 0; ++Steps) V = std::nextafter(V, -std::numeric_limits<P>::infinity());
  return V;
}

// -3 to 3 steps.
int SmallSteps(TPairEngine& Engine) { return static_cast<int>(UniformBelow(Engine, 7)) - 3; }

// The value of P nearest to Multiple·π/2.
template <class P>
P QuarterTurns(long Multiple)
{
  TMpfr V(256);
  mpfr_const_pi(V.get(), MPFR_RNDN);
  mpfr_mul_si(V.get(), V.get(), Multiple, MPFR_RNDN);
  mpfr_div_2ui(V.get(), V.get(), 1, MPFR_RNDN);
  return MpfrGet<P>(V.get());
}

// One pair of the hard set: a family drawn first, then its fields.
template <class P>
TInputPair<P> HardPair(TPairEngine& Engine, mpfr_srcptr AmplitudeLow, mpfr_srcptr AmplitudeWidth, mpfr_srcptr PhaseLow,
                       mpfr_srcptr PhaseWidth)
{
  using TLimits = std::numeric_limits<P>;
  auto Amplitude = [&] { return UniformBetween<P>(Engine, AmplitudeLow, AmplitudeWidth); };
  auto Phase = [&] { return UniformBetween<P>(Engine, PhaseLow, PhaseWidth); };
  TInputPair<P> Pair;
  switch (UniformBelow(Engine, 4)) {
    case 0: {  // cancellation: Y within a few steps of -X
      Pair.X = {Amplitude(), Phase()};
      const P Opposite = Pair.X.Phase > 0 ? Pair.X.Phase - QuarterTurns<P>(2) : Pair.X.Phase + QuarterTurns<P>(2);
      Pair.Y = {Stepped(Pair.X.Amplitude, SmallSteps(Engine)), Stepped(Opposite, SmallSteps(Engine))};
      break;
    }
    case 1:  // phases at and next to multiples of π/2
      for (TPolarOf<P>* Z : {&Pair.X, &Pair.Y}) {
        const long Multiple = static_cast<long>(UniformBelow(Engine, 9)) - 4;
        Z->Amplitude = Amplitude();
        Z->Phase = Stepped(QuarterTurns<P>(Multiple), Multiple == 0 ? 0 : SmallSteps(Engine));
      }
      break;
    case 2:  // phases of 2^10 up to a quarter of the largest value
      for (TPolarOf<P>* Z : {&Pair.X, &Pair.Y}) {
        const int Exponent = 10 + static_cast<int>(UniformBelow(Engine, TLimits::max_exponent - 12));
        const P Sign = UniformBelow(Engine, 2) ? 1 : -1;
        Z->Amplitude = Amplitude();
        Z->Phase = Sign * std::ldexp(Amplitude(), Exponent);
      }
      break;
    default: {  // amplitudes near overflow or underflow, the other operand a few steps away
      const P Scale = UniformBelow(Engine, 2) ? std::ldexp(TLimits::max(), -1) : TLimits::min();
      const P A = Scale * Amplitude();
      Pair.X = {A, Phase()};
      Pair.Y = {Stepped(UniformBelow(Engine, 2) ? A : TLimits::denorm_min() * (1 + UniformBelow(Engine, 1000)),
                        SmallSteps(Engine)),
                Phase()};
      break;
    }
  }
  return Pair;
}

}  // namespace

const char* InputSetName(TInputSet Set)
{
  switch (Set) {
    case TInputSet::Data: return "data";
    case TInputSet::Sweep: return "sweep";
    case TInputSet::Circle: return "circle";
    case TInputSet::Hard: return "hard";
  }
  return "?";
}

std::optional<TInputSet> InputSetOfName(std::string_view Name)
{
  for (TInputSet Set : EveryInputSet)
    if (Name == InputSetName(Set)) return Set;
  return std::nullopt;
}

template <class P>
std::vector<TInputPair<P>> GenerateInputs(TInputSet Set, std::size_t First, std::size_t Count, std::uint64_t Seed)
{
  const std::uint64_t StreamKey =
      MixBits(Seed + MixBits(static_cast<std::uint64_t>(Set) << 8 | static_cast<std::uint64_t>(PrecisionOf<P>)));

  const std::vector<P> Sweep = Set == TInputSet::Sweep ? SweepValues<P>() : std::vector<P>();
  TMpfr AmplitudeLow(64), AmplitudeWidth(64), PhaseLow(256), PhaseWidth(256);
  mpfr_set_d(AmplitudeLow.get(), 0.5, MPFR_RNDN);
  mpfr_set_d(AmplitudeWidth.get(), 1.5, MPFR_RNDN);
  mpfr_const_pi(PhaseLow.get(), MPFR_RNDN);
  mpfr_neg(PhaseLow.get(), PhaseLow.get(), MPFR_RNDN);
  mpfr_mul_si(PhaseWidth.get(), PhaseLow.get(), -2, MPFR_RNDN);

  // One field at a time, in the order X.Amplitude, X.Phase, Y.Amplitude, Y.Phase.
  auto DrawField = [&](TPairEngine& Engine, bool IsPhase) -> P {
    switch (Set) {
      case TInputSet::Data: return static_cast<P>(1 + UniformBelow(Engine, 1000));
      case TInputSet::Sweep: return Sweep[UniformBelow(Engine, Sweep.size())];
      case TInputSet::Circle:
        return IsPhase ? UniformBetween<P>(Engine, PhaseLow.get(), PhaseWidth.get())
                       : UniformBetween<P>(Engine, AmplitudeLow.get(), AmplitudeWidth.get());
      case TInputSet::Hard: break;  // drawn a pair at a time
    }
    return 0;
  };
  std::vector<TInputPair<P>> Pairs(Count);
  for (std::size_t I = 0; I < Count; ++I) {
    TPairEngine Engine(StreamKey, First + I);
    TInputPair<P>& Pair = Pairs[I];
    if (Set == TInputSet::Hard) {
      Pair = HardPair<P>(Engine, AmplitudeLow.get(), AmplitudeWidth.get(), PhaseLow.get(), PhaseWidth.get());
      continue;
    }
    Pair.X.Amplitude = DrawField(Engine, false);
    Pair.X.Phase = DrawField(Engine, true);
    Pair.Y.Amplitude = DrawField(Engine, false);
    Pair.Y.Phase = DrawField(Engine, true);
  }
  return Pairs;
}

#define VEMRIX_INSTANTIATE(Name, P, Suffix) \
  template std::vector<TInputPair<P>> GenerateInputs<P>(TInputSet, std::size_t, std::size_t, std::uint64_t);
VEMRIX_PRECISIONS(VEMRIX_INSTANTIATE)
#undef VEMRIX_INSTANTIATE
