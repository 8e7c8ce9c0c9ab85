/*
 * Times candidates over operand arrays and reduces the runs to one integer score. A kernel hands
 * the current candidate, the operands, a scale and BenchCounter to TimeCandidate, which fills the
 * shared BenchTimings run by run under one fault guard, then turns the smallest timing into
 * seconds and the seconds into the score. A selection handler must have set the current candidate
 * before a kernel runs, because the pointer is null until then.
 */
#include "benchmark/TimingKernel.h"

#include <cstring>
#include <stdexcept>

#include "candidates/CandidateRegistry.h"
#include "numeric/X87.h"
#include "platform/FaultGuard.h"

// Kernel dereferences this at each call, so a replacement takes effect with the next kernel. Ticks
// are converted with CounterFrequency whatever the counter, so a replacement has to count in that
// unit.
TTickCounter* BenchCounter = &MonotonicCounter();

// The records of data set 1's double arrays sit 4 bytes off their natural alignment on
// purpose; the sanitizer is told so, and the candidates read them as the processor allows.
template <class TPolar>
[[gnu::noinline]] __attribute__((no_sanitize("alignment"))) void TimedPasses(TVemrixFuncOf<TPolar> Candidate,
                                                                             const TBenchOperands<TPolar>& Data,
                                                                             int32_t Passes)
{
  // Plain locals, so that the loop keeps them in registers across the calls.
  const std::byte* const X = Data.X.WorkingStart;
  const std::byte* const Y = Data.Y.WorkingStart;
  std::byte* const Z = Data.Z.WorkingStart;
  TPolar Result;
  for (int32_t Pass = 0; Pass < Passes; ++Pass) {
    for (int i = 0; i < BenchElements; ++i) {
      const size_t Offset = i * sizeof(TPolar);
      Candidate(*reinterpret_cast<const TPolar*>(X + Offset), *reinterpret_cast<const TPolar*>(Y + Offset), Result);
      std::memcpy(Z + Offset, &Result, sizeof(TPolar));
    }
  }
}

#define VEMRIX_INSTANTIATE(Name, Field, Suffix) \
  template void TimedPasses(TVemrixFunc##Suffix, const TBenchOperands<TPolarComplex##Suffix>&, int32_t);
VEMRIX_PRECISIONS(VEMRIX_INSTANTIATE)
#undef VEMRIX_INSTANTIATE

int64_t BestTiming(const std::array<int64_t, BenchRuns>& Timings)
{
  int64_t Best = Timings[0];
  for (int Run = 1; Run < BenchRuns; ++Run)
    if (Timings[Run] < Best) Best = Timings[Run];
  return Best;
}

double TicksToSeconds(int64_t Ticks, int64_t Frequency)
{
  // long double arithmetic is x87 arithmetic: FILD of both, one FDIV.
  double Seconds;
  // For example, 5,000,000 ticks at a frequency of 10,000,000 give 0.5 seconds.
  X87Store(Seconds, static_cast<long double>(Ticks) / static_cast<long double>(Frequency));
  return Seconds;
}

int32_t ScoreOf(double Seconds, double Scale)
{
  // The product stays at 80 bits, so the store below is its only rounding to a whole number: under
  // round-to-nearest, 0.5125 s × 300 = 153.75 becomes 154.
  const long double Product = static_cast<long double>(Seconds) * static_cast<long double>(Scale);
  int64_t Score;
  X87StoreInteger(Score, Product);
  // Going through uint32_t drops the high half by modular arithmetic: 2^32 + 5 becomes 5, and a
  // value from 2^31 up to 2^32 − 1 comes out negative.
  return static_cast<int32_t>(static_cast<uint32_t>(Score));
}

namespace {

int64_t ReadCounter(TTickCounter& Counter)
{
  int64_t Ticks;
  if (!Counter.Read(Ticks)) throw std::runtime_error("QueryPerformanceCounter failed");
  return Ticks;
}

template <class TPolar>
int64_t TimedRun(TVemrixFuncOf<TPolar> Candidate, const TBenchOperands<TPolar>& Data, TTickCounter& Counter)
{
  const int64_t Start = ReadCounter(Counter);
  // The two counter reads enclose this call alone, so work added between them would count as
  // candidate time.
  TimedPasses(Candidate, Data, BenchRepetitions + 1);
  const int64_t End = ReadCounter(Counter);
  // Two's-complement difference, as the processor forms it, without overflow in the language.
  const int64_t Elapsed = static_cast<int64_t>(static_cast<uint64_t>(End) - static_cast<uint64_t>(Start));
  // An elapsed time of 0 is accepted, and as the smallest timing it would make the score 0.
  if (Elapsed < 0) throw std::runtime_error("Tick counter wrapped around");
  return Elapsed;
}

}  // namespace

template <class TPolar>
int32_t TimeCandidate(TVemrixFuncOf<TPolar> Candidate, const TBenchOperands<TPolar>& Data, double Scale,
                      TTickCounter& Counter)
{
  int32_t Score = 0;
  // One guard around all five runs: entering it per call would be measured with the calls.
  RunGuarded([&] {
    // Each slot is written only after its run succeeds, so an exception leaves the later slots
    // with values from an earlier call.
    for (int Run = 0; Run < BenchRuns; ++Run) BenchTimings[Run] = TimedRun(Candidate, Data, Counter);
    Score = ScoreOf(TicksToSeconds(BestTiming(BenchTimings), CounterFrequency), Scale);
  });
  return Score;
}

#define VEMRIX_INSTANTIATE(Name, Field, Suffix)                                                             \
  template int32_t TimeCandidate(TVemrixFunc##Suffix, const TBenchOperands<TPolarComplex##Suffix>&, double, \
                                 TTickCounter&);
VEMRIX_PRECISIONS(VEMRIX_INSTANTIATE)
#undef VEMRIX_INSTANTIATE

namespace {

template <class TPolar, int DataSet>
int32_t Kernel(TVemrixFuncOf<TPolar> Candidate)
{
  // The data set is a template argument, so operands and scale are chosen together and cannot be
  // mismatched by a caller.
  return TimeCandidate(Candidate, BenchOperands<TPolar>(DataSet), DataSet == 1 ? Bench1Scale : Bench2Scale,
                       *BenchCounter);
}

}  // namespace

int32_t Bench1Extended(TRunView&) { return Kernel<TPolarComplexE, 1>(VemrixFuncE); }
int32_t Bench2Extended(TRunView&) { return Kernel<TPolarComplexE, 2>(VemrixFuncE); }
int32_t Bench1Double(TRunView&) { return Kernel<TPolarComplexD, 1>(VemrixFuncD); }
int32_t Bench1Single(TRunView&) { return Kernel<TPolarComplexS, 1>(VemrixFuncS); }

int32_t Bench2Double(TRunView& View)
{
  // Repainting comes before the first counter read, which keeps its cost out of the timings.
  View.RepaintNow();
  return Kernel<TPolarComplexD, 2>(VemrixFuncD);
}

int32_t Bench2Single(TRunView& View)
{
  View.RepaintNow();
  return Kernel<TPolarComplexS, 2>(VemrixFuncS);
}

double NanosecondsPerCall(int32_t Score1, int32_t Score2)
{
  // Scores 150 and 150 mean 0.5 s + 0.5 s, and 1e9 ÷ 8,002,000 calls gives about 124.97 ns. One
  // score step shifts the result by about 0.42 ns.
  const double Seconds = Score1 / Bench1Scale + Score2 / Bench2Scale;
  return Seconds * 1e9 / (2.0 * CallsPerRun);
}
