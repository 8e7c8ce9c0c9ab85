#include "accuracy/AccuracyRun.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

#include "accuracy/WideFloat.h"
#include "numeric/X87.h"
#include "platform/FaultGuard.h"

template <class P>
std::string DecimalText(P V)
{
  char Text[64];
  std::snprintf(Text, sizeof Text, "%.*Lg", std::numeric_limits<P>::max_digits10, static_cast<long double>(V));
  return Text;
}

template <class P>
std::optional<P> ReadDecimal(const std::string& Text)
{
  if (Text.empty() || std::isspace(static_cast<unsigned char>(Text[0]))) return std::nullopt;
  const TWideArithmetic Masked;
  errno = 0;
  char* End = nullptr;
  P Value;
  if constexpr (PrecisionOf<P> == TPrecision::Extended) Value = std::strtold(Text.c_str(), &End);
  else if constexpr (PrecisionOf<P> == TPrecision::Double) Value = std::strtod(Text.c_str(), &End);
  else Value = std::strtof(Text.c_str(), &End);
  const bool Overflowed = errno == ERANGE && std::isinf(Value);
  if (End != Text.c_str() + Text.size() || Overflowed) return std::nullopt;
  return Value;
}

template <class P>
std::string BitsText(P V)
{
  char Text[32];
  if constexpr (PrecisionOf<P> == TPrecision::Extended) {
    std::uint64_t Significand;
    std::uint16_t SignExponent;
    std::memcpy(&Significand, &V, 8);
    std::memcpy(&SignExponent, reinterpret_cast<const char*>(&V) + 8, 2);
    std::snprintf(Text, sizeof Text, "0x%04X:%016llX", SignExponent, static_cast<unsigned long long>(Significand));
  } else {
    const auto Bits = std::bit_cast<std::conditional_t<sizeof(P) == 8, std::uint64_t, std::uint32_t>>(V);
    std::snprintf(Text, sizeof Text, "0x%0*llX", static_cast<int>(2 * sizeof(P)),
                  static_cast<unsigned long long>(Bits));
  }
  return Text;
}

namespace {

// Whether the sum of Input cancelled: its amplitude, rounded, below CancellationRatio of the
// larger operand's. Under the caller's control word, whose rounding the threshold follows.
template <class P>
bool Cancelled(const TInputPair<P>& Input, P RoundedAmplitude)
{
  const long double Larger = std::max(std::fabs(static_cast<long double>(Input.X.Amplitude)),
                                      std::fabs(static_cast<long double>(Input.Y.Amplitude)));
  return RoundedAmplitude < CancellationRatio * Larger;
}

}  // namespace

template <class P>
TAccuracyCase<P> MakeAccuracyCase(const TInputPair<P>& Input, std::uint64_t Index, TReferenceMethod Method)
{
  TReferenceSum<P> Reference(Input.X, Input.Y, Method);
  const bool Cancellation = Cancelled(Input, Reference.Rounded.Amplitude);
  return {Input, std::move(Reference), Cancellation, Index};
}

template <class P>
std::vector<TAccuracyCase<P>> PrepareAccuracyCases(TInputSet Set, std::size_t First, std::size_t Count,
                                                   std::uint64_t Seed, TReferenceMethod Method)
{
  const std::vector<TInputPair<P>> Inputs = GenerateInputs<P>(Set, First, Count, Seed);
  std::vector<TAccuracyCase<P>> Cases;
  Cases.reserve(Count);
  {
    // Each reference runs under the control word its arithmetic needs, and switches to it only
    // from another: switched to once here, the loads of the control word inside cost nothing.
    const TWideArithmetic Mode;
    for (std::size_t I = 0; I < Inputs.size(); ++I)
      Cases.push_back({Inputs[I], TReferenceSum<P>(Inputs[I].X, Inputs[I].Y, Method), false, First + I});
  }
  for (TAccuracyCase<P>& Case : Cases) Case.Cancellation = Cancelled(Case.Input, Case.Reference.Rounded.Amplitude);
  return Cases;
}

void TReferenceStats::Add(const TReferenceStats& Other)
{
  Inputs += Other.Inputs;
  RoundedByMpfr += Other.RoundedByMpfr;
  UsedMpfr += Other.UsedMpfr;
  UsedWholeMpfr += Other.UsedWholeMpfr;
}

template <class P>
void TReferenceStats::Count(std::span<const TAccuracyCase<P>> Cases)
{
  for (const TAccuracyCase<P>& Case : Cases) {
    ++Inputs;
    RoundedByMpfr += Case.Reference.RoundedByMpfr();
    UsedMpfr += Case.Reference.UsedMpfr();
    UsedWholeMpfr += Case.Reference.UsedWholeMpfrReference();
  }
}

namespace {

void TakeMeans(TAccuracyRow& Row)
{
  if (Row.Measured == 0) return;
  Row.AmplitudeMean = Row.AmplitudeSum.Mean(Row.Measured);
  Row.PhaseMean = Row.PhaseSum.Mean(Row.Measured);
}

// The largest error of either field over the measured inputs, which is the worst input's.
double WorstError(const TAccuracyRow& Row) { return std::max(Row.AmplitudeMax, Row.PhaseMax); }

}  // namespace

TAccuracyRow EmptyAccuracyRow(std::string Name, bool Peer, TPrecision Precision, TInputSet Set)
{
  TAccuracyRow Row;
  Row.Name = std::move(Name);
  Row.Peer = Peer;
  Row.Precision = Precision;
  Row.Set = Set;
  return Row;
}

void MergeAccuracyRow(TAccuracyRow& Into, const TAccuracyRow& Part)
{
  const bool PartHasWorse =
      Part.Measured > 0 && (Into.Measured == 0 || WorstError(Part) > WorstError(Into) ||
                            (WorstError(Part) == WorstError(Into) && Part.WorstIndex < Into.WorstIndex));
  if (PartHasWorse) {
    Into.WorstInput = Part.WorstInput;
    Into.WorstIndex = Part.WorstIndex;
    Into.WorstField = Part.WorstField;
  }
  Into.Inputs += Part.Inputs;
  Into.Measured += Part.Measured;
  Into.Cancellations += Part.Cancellations;
  Into.Faults += Part.Faults;
  Into.AmplitudeMax = std::max(Into.AmplitudeMax, Part.AmplitudeMax);
  Into.PhaseMax = std::max(Into.PhaseMax, Part.PhaseMax);
  Into.CancellationMax = std::max(Into.CancellationMax, Part.CancellationMax);
  Into.AmplitudeSum.Add(Part.AmplitudeSum);
  Into.PhaseSum.Add(Part.PhaseSum);
  TakeMeans(Into);
}

template <class P>
TAccuracyRow MeasureAccuracy(const TAccuracySubject<P>& Subject, TInputSet Set, std::span<const TAccuracyCase<P>> Cases)
{
  TAccuracyRow Row = EmptyAccuracyRow(Subject.Name, Subject.Peer, PrecisionOf<P>, Set);
  Row.Inputs = Cases.size();
  // The guard's recovery loads the standing control word, which a caller may have changed
  // without the selections, and leaves the signal handler's MXCSR: both are loaded again here,
  // as the calls found them. Reading the MXCSR once, not in every guard, saves a slow
  // instruction per call.
  const std::uint16_t ControlWord = X87GetControlWord();
  const std::uint32_t Mxcsr = GetMxcsr();
  // Every call first, under the caller's floating-point state; then the errors, under the
  // state the references' arithmetic needs, switched to once. Each routine writes its result
  // where it is read later: a copy read back at once would wait on the routine's stores.
  std::vector<TPolarOf<P>> Results(Cases.size());
  std::vector<bool> Faulted(Cases.size());
  for (std::size_t I = 0; I < Cases.size(); ++I) {
    try {
      TPolarOf<P>& Z = Results[I];
      RunGuarded([&] { Subject.Func(Cases[I].Input.X, Cases[I].Input.Y, Z); }, false);
    } catch (const TProcessorFault&) {
      X87LoadControlWord(ControlWord);
      SetMxcsr(Mxcsr);
      Faulted[I] = true;
      ++Row.Faults;
    }
  }
  double WorstSoFar = -1;
  const TAccuracyCase<P>* Worst = nullptr;
  bool WorstInPhase = false;
  const TWideArithmetic Mode;
  for (std::size_t I = 0; I < Cases.size(); ++I) {
    if (Faulted[I]) continue;
    const TAccuracyCase<P>& Case = Cases[I];
    const double AmplitudeError = Case.Reference.ErrorInUlps(TSumField::Amplitude, Results[I].Amplitude);
    const double PhaseError = Case.Reference.ErrorInUlps(TSumField::Phase, Results[I].Phase);
    const double Larger = std::max(AmplitudeError, PhaseError);
    if (Case.Cancellation) {
      ++Row.Cancellations;
      Row.CancellationMax = std::max(Row.CancellationMax, Larger);
      continue;
    }
    ++Row.Measured;
    Row.AmplitudeSum.Add(AmplitudeError);
    Row.PhaseSum.Add(PhaseError);
    Row.AmplitudeMax = std::max(Row.AmplitudeMax, AmplitudeError);
    Row.PhaseMax = std::max(Row.PhaseMax, PhaseError);
    if (Larger > WorstSoFar) {
      WorstSoFar = Larger;
      Worst = &Case;
      WorstInPhase = PhaseError > AmplitudeError;
    }
  }
  TakeMeans(Row);
  if (Worst) {
    const TInputPair<P>& Input = Worst->Input;
    Row.WorstInput = {DecimalText(Input.X.Amplitude), DecimalText(Input.X.Phase), DecimalText(Input.Y.Amplitude),
                      DecimalText(Input.Y.Phase)};
    Row.WorstIndex = Worst->Index;
    Row.WorstField = WorstInPhase ? "phase" : "amplitude";
  }
  return Row;
}

namespace {

// Inputs a thread takes at a time: enough that taking them costs nothing beside measuring
// them, few enough that the threads finish close together and progress moves steadily.
constexpr std::size_t BlockInputs = 256;

// The floating-point state a run's routines see, the calling thread's. Linux gives a new
// thread a copy of its creator's, but each thread of a run loads it itself, so the figures
// never depend on where or when the thread was made.
struct TFloatingPointState {
  std::uint16_t ControlWord;
  std::uint32_t Mxcsr;
};

TFloatingPointState CurrentFloatingPointState() { return {X87GetControlWord(), GetMxcsr()}; }

void LoadFloatingPointState(const TFloatingPointState& State)
{
  X87ClearExceptions();
  X87LoadControlWord(State.ControlWord);
  SetMxcsr(State.Mxcsr);
}

}  // namespace

template <class P>
std::vector<TAccuracyRow> RunAccuracy(std::span<const TAccuracySubject<P>> Subjects, std::span<const TInputSet> Sets,
                                      const TAccuracyRange& Range, unsigned Jobs, const TAccuracyProgress& Progress,
                                      TReferenceMethod Method, std::vector<TReferenceStats>* StatsOfSets)
{
  // Row of subject S on set I at S·Sets.size() + I, as the caller receives them.
  std::vector<TAccuracyRow> Empty;
  for (const TAccuracySubject<P>& Subject : Subjects)
    for (TInputSet Set : Sets) Empty.push_back(EmptyAccuracyRow(Subject.Name, Subject.Peer, PrecisionOf<P>, Set));
  const std::size_t BlocksPerSet = (Range.Count + BlockInputs - 1) / BlockInputs;
  const std::size_t Blocks = BlocksPerSet * Sets.size();
  const std::size_t Threads = std::max<std::size_t>(1, std::min<std::size_t>(Jobs, Blocks));

  std::atomic<std::size_t> NextBlock = 0;
  std::atomic<bool> Stop = false;
  std::mutex FirstErrorLock;
  std::exception_ptr FirstError;
  std::vector<std::vector<TAccuracyRow>> RowsOfThread(Threads, Empty);
  std::vector<std::vector<TReferenceStats>> StatsOfThread(Threads, std::vector<TReferenceStats>(Sets.size()));
  auto Work = [&](std::vector<TAccuracyRow>& Rows, std::vector<TReferenceStats>& Stats) {
    try {
      for (std::size_t Block; !Stop && (Block = NextBlock++) < Blocks;) {
        const std::size_t SetIndex = Block / BlocksPerSet;
        const std::size_t Offset = Block % BlocksPerSet * BlockInputs;
        const std::size_t Count = std::min(BlockInputs, Range.Count - Offset);
        const auto Cases = PrepareAccuracyCases<P>(Sets[SetIndex], Range.First + Offset, Count, Range.Seed, Method);
        for (std::size_t S = 0; S < Subjects.size(); ++S)
          MergeAccuracyRow(Rows[S * Sets.size() + SetIndex], MeasureAccuracy<P>(Subjects[S], Sets[SetIndex], Cases));
        Stats[SetIndex].Count<P>(Cases);
        if (Progress) Progress(Count);
      }
    } catch (...) {
      const std::lock_guard Hold(FirstErrorLock);
      if (!FirstError) FirstError = std::current_exception();
      Stop = true;
    }
  };

  const TFloatingPointState State = CurrentFloatingPointState();
  {
    std::vector<std::jthread> Helpers;
    for (std::size_t T = 1; T < Threads; ++T)
      Helpers.emplace_back([&, T] {
        LoadFloatingPointState(State);
        Work(RowsOfThread[T], StatsOfThread[T]);
        // MPFR's caches of this thread (π and the like) would outlive it otherwise.
        mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE);
      });
    Work(RowsOfThread[0], StatsOfThread[0]);
  }
  if (FirstError) std::rethrow_exception(FirstError);

  std::vector<TAccuracyRow> Rows = std::move(RowsOfThread[0]);
  for (std::size_t T = 1; T < Threads; ++T)
    for (std::size_t R = 0; R < Rows.size(); ++R) MergeAccuracyRow(Rows[R], RowsOfThread[T][R]);
  if (StatsOfSets) {
    StatsOfSets->assign(Sets.size(), {});
    for (const auto& Stats : StatsOfThread)
      for (std::size_t I = 0; I < Sets.size(); ++I) (*StatsOfSets)[I].Add(Stats[I]);
  }
  return Rows;
}

#define VEMRIX_INSTANTIATE(Name, P, Suffix)                                                                           \
  template std::string DecimalText<P>(P);                                                                             \
  template std::string BitsText<P>(P);                                                                                \
  template std::optional<P> ReadDecimal<P>(const std::string&);                                                       \
  template TAccuracyCase<P> MakeAccuracyCase<P>(const TInputPair<P>&, std::uint64_t, TReferenceMethod);               \
  template std::vector<TAccuracyCase<P>> PrepareAccuracyCases<P>(TInputSet, std::size_t, std::size_t, std::uint64_t,  \
                                                                 TReferenceMethod);                                   \
  template void TReferenceStats::Count<P>(std::span<const TAccuracyCase<P>>);                                         \
  template TAccuracyRow MeasureAccuracy<P>(const TAccuracySubject<P>&, TInputSet, std::span<const TAccuracyCase<P>>); \
  template std::vector<TAccuracyRow> RunAccuracy<P>(std::span<const TAccuracySubject<P>>, std::span<const TInputSet>, \
                                                    const TAccuracyRange&, unsigned, const TAccuracyProgress&,        \
                                                    TReferenceMethod, std::vector<TReferenceStats>*);
VEMRIX_PRECISIONS(VEMRIX_INSTANTIATE)
#undef VEMRIX_INSTANTIATE
