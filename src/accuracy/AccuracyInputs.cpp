#include "accuracy/AccuracyInputs.h"

#include "accuracy/Mpfr.h"

namespace {

// SplitMix64's finaliser: a bijection of 64-bit words in which every input bit changes about
// half of the output bits.
constexpr std::uint64_t Mix(std::uint64_t Z)
{
  Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9u;
  Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBu;
  return Z ^ (Z >> 31);
}

// The draws of one input pair: a SplitMix64 stream that starts from a key made of the seed,
// the set, the precision and the pair's index. No pair depends on the draws of another, so
// threads and machines can each draw their own part of a list.
class TPairEngine {
 public:
  TPairEngine(std::uint64_t StreamKey, std::uint64_t Index) : State(Mix(StreamKey ^ Mix(Index))) {}
  std::uint64_t operator()()
  {
    State += 0x9E3779B97F4A7C15u;  // SplitMix64's increment, the golden ratio in 64 bits
    return Mix(State);
  }

 private:
  std::uint64_t State;
};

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

std::optional<TInputSet> InputSetOfName(std::string_view Name)
{
  for (TInputSet Set : AllInputSets)
    if (Name == InputSetName(Set)) return Set;
  return std::nullopt;
}

template <class P>
std::vector<TInputPair<P>> GenerateInputs(TInputSet Set, std::size_t First, std::size_t Count, std::uint64_t Seed)
{
  const std::uint64_t StreamKey =
      Mix(Seed + Mix(static_cast<std::uint64_t>(Set) << 8 | static_cast<std::uint64_t>(PrecisionOf<P>)));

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
    }
    return 0;
  };
  std::vector<TInputPair<P>> Pairs(Count);
  for (std::size_t I = 0; I < Count; ++I) {
    TPairEngine Engine(StreamKey, First + I);
    TInputPair<P>& Pair = Pairs[I];
    Pair.X.Amplitude = DrawField(Engine, false);
    Pair.X.Phase = DrawField(Engine, true);
    Pair.Y.Amplitude = DrawField(Engine, false);
    Pair.Y.Phase = DrawField(Engine, true);
  }
  return Pairs;
}

#define VEMRIX_INPUTS_INSTANTIATE(P) \
  template std::vector<TInputPair<P>> GenerateInputs<P>(TInputSet, std::size_t, std::size_t, std::uint64_t);
VEMRIX_INPUTS_INSTANTIATE(long double)
VEMRIX_INPUTS_INSTANTIATE(double)
VEMRIX_INPUTS_INSTANTIATE(float)
