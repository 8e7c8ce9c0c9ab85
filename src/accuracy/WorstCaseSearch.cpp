#include "accuracy/WorstCaseSearch.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "accuracy/RandomStream.h"
#include "numeric/X87.h"
#include "platform/FaultGuard.h"

namespace {

using TIndex = __int128;

// The place of V among the values of P: the number of values between 0 and |V|, negative for
// a negative V. Neighbouring values have neighbouring places across every binade and zero.
template <class P>
TIndex PlaceOf(P V)
{
  if constexpr (PrecisionOf<P> == TPrecision::Extended) {
    std::uint64_t Significand;
    std::uint16_t SignExponent;
    std::memcpy(&Significand, &V, 8);
    std::memcpy(&SignExponent, reinterpret_cast<const char*>(&V) + 8, 2);
    // The explicit integer bit is set exactly in the normal numbers, whose exponent counts it.
    const TIndex Magnitude = (TIndex(SignExponent & 0x7FFF) << 63) | (Significand & ~(std::uint64_t{1} << 63));
    return SignExponent & 0x8000 ? -Magnitude : Magnitude;
  } else {
    using TBits = std::conditional_t<sizeof(P) == 8, std::uint64_t, std::uint32_t>;
    constexpr TBits Sign = TBits{1} << (8 * sizeof(P) - 1);
    const TBits Bits = std::bit_cast<TBits>(V);
    const TIndex Magnitude = Bits & ~Sign;
    return Bits & Sign ? -Magnitude : Magnitude;
  }
}

template <class P>
P ValueAt(TIndex Place)
{
  const bool Negative = Place < 0;
  const TIndex Magnitude = Negative ? -Place : Place;
  if constexpr (PrecisionOf<P> == TPrecision::Extended) {
    const auto Exponent = static_cast<std::uint16_t>(Magnitude >> 63);
    std::uint64_t Significand = static_cast<std::uint64_t>(Magnitude) & ~(std::uint64_t{1} << 63);
    if (Exponent != 0) Significand |= std::uint64_t{1} << 63;
    const std::uint16_t SignExponent = Exponent | (Negative ? 0x8000 : 0);
    P V = 0;
    std::memcpy(&V, &Significand, 8);
    std::memcpy(reinterpret_cast<char*>(&V) + 8, &SignExponent, 2);
    return V;
  } else {
    using TBits = std::conditional_t<sizeof(P) == 8, std::uint64_t, std::uint32_t>;
    constexpr TBits Sign = TBits{1} << (8 * sizeof(P) - 1);
    return std::bit_cast<P>(static_cast<TBits>(Magnitude) | (Negative ? Sign : 0));
  }
}

// Moves V by Steps places, within Lowest to the largest finite value.
template <class P>
P Moved(P V, std::int64_t Steps, P Lowest)
{
  const TIndex Largest = PlaceOf(std::numeric_limits<P>::max());
  return ValueAt<P>(std::clamp<TIndex>(PlaceOf(V) + Steps, PlaceOf(Lowest), Largest));
}

// The routine's error in the field on the case, measured as the accuracy runs measure it:
// nothing where the call faulted or the sum cancelled (whose errors the runs leave out of
// their maxima). The call runs under the control word ControlWord, which a fault's recovery
// loads again.
template <class P>
std::optional<double> ErrorOn(const TAccuracySubject<P>& Subject, const TAccuracyCase<P>& Case, TSumField Field,
                              std::uint16_t ControlWord)
{
  if (Case.Cancellation) return std::nullopt;
  TPolarOf<P> Z{};
  try {
    RunGuarded([&] { Subject.Func(Case.Input.X, Case.Input.Y, Z); });
  } catch (const TProcessorFault&) {
    X87LoadControlWord(ControlWord);
    return std::nullopt;
  }
  const TWideArithmetic Mode;
  return Case.Reference.ErrorInUlps(Field, Field == TSumField::Amplitude ? Z.Amplitude : Z.Phase);
}

template <class P>
P& FieldOfInput(TInputPair<P>& Input, std::size_t I)
{
  P* const Fields[] = {&Input.X.Amplitude, &Input.X.Phase, &Input.Y.Amplitude, &Input.Y.Phase};
  return *Fields[I];
}

// Moves span 1 to 2^b places, b up to the significand's bits (a move across a binade or more),
// at most 2^62 so that a move stays a 64-bit count.
template <class P>
constexpr int MostMoveBits = std::min(SignificandBits<P>, 62);

// One climb of one routine and field: from the worst of the start cases, Steps trials, each a
// move of one field by 1 to 2^b places (b drawn up to the precision's significand bits, so that
// small moves refine and large ones leave a flat region), kept when the error is at least
// the current one. Amplitudes stay at 0 or above, as a polar form has them.
template <class P>
std::optional<std::pair<TInputPair<P>, double>> Climb(const TAccuracySubject<P>& Subject,
                                                      std::span<const TAccuracyCase<P>> Starts, TSumField Field,
                                                      std::size_t Steps, TRandomStream Draws, std::uint16_t ControlWord)
{
  const TAccuracyCase<P>* Start = nullptr;
  double Current = -1;
  for (const TAccuracyCase<P>& Case : Starts)
    if (const std::optional<double> Error = ErrorOn(Subject, Case, Field, ControlWord); Error && *Error > Current) {
      Current = *Error;
      Start = &Case;
    }
  if (!Start) return std::nullopt;
  TInputPair<P> Here = Start->Input, Best = Here;
  double BestError = Current;
  for (std::size_t Step = 0; Step < Steps; ++Step) {
    const std::uint64_t Draw = Draws();
    const std::size_t Which = Draw >> 62;
    const int Bits = static_cast<int>((Draw >> 32 & 0xFF) % (MostMoveBits<P> + 1));
    const std::int64_t Distance = 1 + static_cast<std::int64_t>(Bits == 0 ? 0 : Draws() >> (64 - Bits));
    const bool IsAmplitude = Which % 2 == 0;
    TInputPair<P> Trial = Here;
    P& Moving = FieldOfInput(Trial, Which);
    Moving = Moved(Moving, Draw & 1 ? Distance : -Distance, IsAmplitude ? P(0) : -std::numeric_limits<P>::max());
    std::optional<double> Error;
    try {
      Error = ErrorOn(Subject, MakeAccuracyCase(Trial), Field, ControlWord);
    } catch (const std::runtime_error&) {
      // A sum that MPFR cannot round within its largest working precision: a trial the walk
      // cannot judge, so it does not go there.
    }
    if (!Error || *Error < Current) continue;
    Here = Trial;
    Current = *Error;
    if (Current > BestError) {
      BestError = Current;
      Best = Here;
    }
  }
  return std::pair{Best, BestError};
}

template <class P>
TSearchFinding EmptyFinding(const TAccuracySubject<P>& Subject, TSumField Field)
{
  TSearchFinding Finding;
  Finding.Name = Subject.Name;
  Finding.Peer = Subject.Peer;
  Finding.Precision = PrecisionOf<P>;
  Finding.Field = Field;
  return Finding;
}

constexpr TSumField BothFields[] = {TSumField::Amplitude, TSumField::Phase};

}  // namespace

template <class P>
TInputText InputText(const TInputPair<P>& Input)
{
  return {DecimalText(Input.X.Amplitude), DecimalText(Input.X.Phase), DecimalText(Input.Y.Amplitude),
          DecimalText(Input.Y.Phase)};
}

std::string RecordedDigest(std::span<const TInputText> Inputs)
{
  if (Inputs.empty()) return "";
  std::uint64_t Hash = 0xCBF29CE484222325u;  // FNV-1a's offset basis and prime, of 64 bits
  for (const TInputText& Input : Inputs)
    for (const std::string& Field : Input)
      for (const char C : Field + ' ') Hash = (Hash ^ static_cast<unsigned char>(C)) * 0x100000001B3u;
  char Text[17];
  std::snprintf(Text, sizeof Text, "%016llx", static_cast<unsigned long long>(Hash));
  return Text;
}

template <class P>
P SteppedByUlps(P V, std::int64_t Steps)
{
  return Moved(V, Steps, -std::numeric_limits<P>::max());
}

void MergeSearchFinding(TSearchFinding& Into, const TSearchFinding& Part)
{
  if (!Part.Found) return;
  if (Into.Found && (Part.Error < Into.Error || (Part.Error == Into.Error && Part.Climb > Into.Climb))) return;
  Into.Found = true;
  Into.Error = Part.Error;
  Into.Input = Part.Input;
  Into.InputBits = Part.InputBits;
  Into.Climb = Part.Climb;
}

template <class P>
std::vector<TSearchFinding> SearchWorstInputs(std::span<const TAccuracySubject<P>> Subjects,
                                              std::span<const TInputSet> Sets, const TSearchPlan& Plan, unsigned Jobs,
                                              std::optional<std::chrono::steady_clock::time_point> Deadline,
                                              const TAccuracyProgress& Progress,
                                              std::span<const std::vector<TInputPair<P>>> Recorded)
{
  auto RecordedOf = [&](std::size_t S) {
    return S < Recorded.size() ? std::span(Recorded[S]) : std::span<const TInputPair<P>>();
  };
  // The findings of climb First + I at I, each subject's two fields in turn.
  std::vector<std::vector<TSearchFinding>> OfClimb(Plan.Count);
  std::atomic<std::size_t> NextClimb = 0;
  // The first climb left unfinished at the deadline; the climbs from it on are dropped.
  std::atomic<std::size_t> FirstCut = Plan.Count;
  std::mutex FirstErrorLock;
  std::exception_ptr FirstError;
  const std::uint16_t ControlWord = X87GetControlWord();
  const std::uint32_t Mxcsr = GetMxcsr();
  const std::uint64_t StreamKey =
      MixBits(Plan.Seed + MixBits(0x5EA4C4 << 8 | static_cast<std::uint64_t>(PrecisionOf<P>)));
  // The climbs from recorded inputs draw streams of their own, so that the random climbs after
  // them draw what they would without them.
  const std::uint64_t RecordedStreamKey = MixBits(StreamKey ^ 0xF407);
  auto TimeIsUp = [&] { return Deadline && std::chrono::steady_clock::now() >= *Deadline; };

  auto Work = [&] {
    try {
      for (std::size_t I; (I = NextClimb++) < Plan.Count && I < FirstCut;) {
        const std::size_t Number = Plan.First + I;
        const bool FromRecorded = Number < Plan.FromClimbs;
        // Of a random climb, the number it has in a search without recorded inputs.
        const std::size_t RandomNumber = Number - (FromRecorded ? 0 : Plan.FromClimbs);
        std::vector<TAccuracyCase<P>> RandomStarts;
        if (!FromRecorded)
          RandomStarts =
              PrepareAccuracyCases<P>(Sets[RandomNumber % Sets.size()], RandomNumber / Sets.size() * SearchStartInputs,
                                      SearchStartInputs, Plan.Seed);
        std::vector<TSearchFinding> Findings;
        for (std::size_t S = 0; S < Subjects.size(); ++S) {
          const TAccuracySubject<P>& Subject = Subjects[S];
          const std::span<const TInputPair<P>> Inputs = RecordedOf(S);
          // A routine with fewer recorded inputs than the plan's climbs from them has none here.
          if (FromRecorded && Number >= Inputs.size()) {
            for (TSumField Field : BothFields) Findings.push_back(EmptyFinding(Subject, Field));
            continue;
          }
          std::vector<TAccuracyCase<P>> RecordedStart;
          if (FromRecorded) RecordedStart.push_back(MakeAccuracyCase(Inputs[Number]));
          const std::span<const TAccuracyCase<P>> Starts = FromRecorded ? RecordedStart : RandomStarts;
          for (TSumField Field : BothFields) {
            if (I >= FirstCut) break;  // dropped already, by an earlier climb cut short
            if (TimeIsUp()) {
              std::size_t Cut = FirstCut;
              while (I < Cut && !FirstCut.compare_exchange_weak(Cut, I)) {}
              break;
            }
            TSearchFinding& Finding = Findings.emplace_back(EmptyFinding(Subject, Field));
            // Each climb and field draws its own stream, whichever routine and thread it is.
            const TRandomStream Draws(FromRecorded ? RecordedStreamKey : StreamKey,
                                      RandomNumber << 1 | (Field == TSumField::Phase));
            const auto Found = Climb<P>(Subject, Starts, Field, Plan.Steps, Draws, ControlWord);
            if (!Found) continue;
            const auto& [Input, Error] = *Found;
            Finding.Found = true;
            Finding.Error = Error;
            Finding.Climb = Number;
            Finding.Input = InputText(Input);
            Finding.InputBits = {BitsText(Input.X.Amplitude), BitsText(Input.X.Phase), BitsText(Input.Y.Amplitude),
                                 BitsText(Input.Y.Phase)};
          }
        }
        if (I >= FirstCut) break;
        OfClimb[I] = std::move(Findings);
        if (Progress) Progress(1);
      }
    } catch (...) {
      const std::lock_guard Hold(FirstErrorLock);
      if (!FirstError) FirstError = std::current_exception();
      FirstCut = 0;
    }
  };

  const std::size_t Threads = std::max<std::size_t>(1, std::min<std::size_t>(Jobs, Plan.Count));
  {
    std::vector<std::jthread> Helpers;
    for (std::size_t T = 1; T < Threads; ++T)
      Helpers.emplace_back([&] {
        X87ClearExceptions();
        X87LoadControlWord(ControlWord);
        SetMxcsr(Mxcsr);
        Work();
        mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE);
      });
    Work();
  }
  if (FirstError) std::rethrow_exception(FirstError);

  std::vector<TSearchFinding> Findings;
  for (std::size_t S = 0; S < Subjects.size(); ++S) {
    std::vector<TInputText> From;
    for (const TInputPair<P>& Input : RecordedOf(S)) From.push_back(InputText(Input));
    const std::string Digest = RecordedDigest(From);
    for (TSumField Field : BothFields) {
      TSearchFinding& Finding = Findings.emplace_back(EmptyFinding(Subjects[S], Field));
      Finding.ClimbsDone = FirstCut;
      Finding.FromInputs = From.size();
      Finding.FromDigest = Digest;
    }
  }
  for (std::size_t I = 0; I < FirstCut; ++I)
    for (std::size_t F = 0; F < Findings.size(); ++F) MergeSearchFinding(Findings[F], OfClimb[I][F]);
  return Findings;
}

#define VEMRIX_INSTANTIATE(Name, P, Suffix)                                                           \
  template P SteppedByUlps<P>(P, std::int64_t);                                                       \
  template TInputText InputText<P>(const TInputPair<P>&);                                             \
  template std::vector<TSearchFinding> SearchWorstInputs<P>(                                          \
      std::span<const TAccuracySubject<P>>, std::span<const TInputSet>, const TSearchPlan&, unsigned, \
      std::optional<std::chrono::steady_clock::time_point>, const TAccuracyProgress&,                 \
      std::span<const std::vector<TInputPair<P>>>);
VEMRIX_PRECISIONS(VEMRIX_INSTANTIATE)
#undef VEMRIX_INSTANTIATE
