// The timing kernels: each times the current candidate of one precision on one data set and
// turns the best of five runs into an integer score, 300 times the run's seconds. A lower
// score is faster.
#pragma once

#include <array>
#include <cstdint>

#include "benchmark/BenchData.h"
#include "platform/PerformanceCounter.h"
#include "report/RunView.h"

// Passes per run count from 0 to BenchRepetitions inclusive: 4001 passes, not 4000.
inline constexpr int32_t BenchRepetitions = 4000;
inline constexpr double Bench1Scale = 300.0;  // seconds to score, data set 1
inline constexpr double Bench2Scale = 300.0;  // seconds to score, data set 2
// Calls of the candidate in one timed run: 4,001,000.
inline constexpr int64_t CallsPerRun = int64_t(BenchRepetitions + 1) * BenchElements;

// The mean nanoseconds per call behind a result's two scores, each the best run's seconds
// times its scale; as fine as the scores' whole numbers allow.
double NanosecondsPerCall(int32_t Score1, int32_t Score2);

template <class TPolar>
using TVemrixFunc = void (*)(const TPolar& X, const TPolar& Y, TPolar& Z);

// The measured work and nothing else: Passes passes over the records, each a call of the
// candidate for X[i] and Y[i] into one result record on the stack, then the copy of that
// whole record into Z[i]. Compiled once, so the kernels and the harness benchmark run the
// very same machine code.
// Instantiated for the three record types.
template <class TPolar>
void TimedPasses(TVemrixFunc<TPolar> Candidate, const TBenchOperands<TPolar>& Data, int32_t Passes);

// The smallest of the timings; of equal ones the earliest.
int64_t BestTiming(const std::array<int64_t, BenchRuns>& Timings);

// Ticks ÷ Frequency, both exact in 80 bits, divided in the x87 unit under the control word in
// force and stored as a double.
double TicksToSeconds(int64_t Ticks, int64_t Frequency);

// Seconds × Scale multiplied in the x87 unit, stored as a 64-bit integer under the rounding
// control in force (FISTP); the low 32 bits.
int32_t ScoreOf(double Seconds, double Scale);

// The counter the kernels read; MonotonicCounter unless a test feeds its own.
extern TTickCounter* BenchCounter;

// Five timed runs of the candidate on the data into BenchTimings, then the score of the best.
// Raises "QueryPerformanceCounter failed" when the counter cannot be read and "Tick counter
// wrapped around" when it runs backwards within a run; a processor fault of the candidate
// comes out as TProcessorFault, after the x87 unit has been reinitialised. BenchTimings keeps
// the runs completed before a failure. Instantiated for the three record types.
template <class TPolar>
int32_t TimeCandidate(TVemrixFunc<TPolar> Candidate, const TBenchOperands<TPolar>& Data,
                      double Scale, TTickCounter& Counter);

// The six kernels: the current candidate of their precision on their data set, timed with
// BenchCounter. The data-set-2 kernels of double and single repaint the window first.
int32_t Bench1Extended(TRunView& View);
int32_t Bench2Extended(TRunView& View);
int32_t Bench1Double(TRunView& View);
int32_t Bench2Double(TRunView& View);
int32_t Bench1Single(TRunView& View);
int32_t Bench2Single(TRunView& View);
