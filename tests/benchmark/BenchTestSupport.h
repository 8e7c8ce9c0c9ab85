// Stand-ins the benchmark tests share: a counter fed with readings, quick candidates, and a
// scope that puts them in place of the real counter and kernels.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "benchmark/BenchmarkRuns.h"
#include "benchmark/TimingKernel.h"

// Gives its readings in turn; fails when they run out.
class TFedCounter final : public TTickCounter {
 public:
  explicit TFedCounter(std::vector<int64_t> Readings) : Readings(std::move(Readings)) {}
  bool Read(int64_t& Ticks) override
  {
    if (Next == Readings.size()) return false;
    Ticks = Readings[Next++];
    return true;
  }
  // Start and end readings of runs that take the given ticks each.
  static TFedCounter ForRuns(std::initializer_list<int64_t> Elapsed)
  {
    std::vector<int64_t> Readings;
    int64_t Now = 1'000'000;
    for (int64_t Ticks : Elapsed) {
      Readings.push_back(Now);
      Readings.push_back(Now += Ticks);
      Now += 12345;
    }
    return TFedCounter(std::move(Readings));
  }
  std::vector<int64_t> Readings;
  size_t Next = 0;
};

// Counts up by one tick per reading, for tests that do not look at the score.
class TSteadyCounter final : public TTickCounter {
 public:
  bool Read(int64_t& Ticks) override
  {
    Ticks = ++Now;
    return true;
  }
  int64_t Now = 0;
};

// Z := (X.Amplitude + Y.Amplitude, X.Phase - Y.Phase), through byte copies because the
// records of data set 1's double arrays are deliberately misaligned.
template <class TPolar>
void SumAndDifference(const TPolar& X, const TPolar& Y, TPolar& Z)
{
  TPolar A, B;
  std::memcpy(&A, &X, sizeof A);
  std::memcpy(&B, &Y, sizeof B);
  const TPolar Result = {A.Amplitude + B.Amplitude, A.Phase - B.Phase};
  std::memcpy(&Z, &Result, sizeof Result);
}

// Leaves two values on the x87 stack, then divides by zero under the unmasked zero-divide
// exception: the processor fault a candidate can raise.
template <class TPolar>
void DivideByZero(const TPolar&, const TPolar&, TPolar&)
{
  asm volatile("fld1\n\tfld1\n\tfldz\n\tfdivrp %%st, %%st(1)\n\tfwait" : : : "st", "st(1)", "st(2)");
}

// Puts the counter in BenchCounter for the scope.
class TCounterScope {
 public:
  explicit TCounterScope(TTickCounter& Counter) : Saved(BenchCounter) { BenchCounter = &Counter; }
  ~TCounterScope() { BenchCounter = Saved; }

 private:
  TTickCounter* Saved;
};

// Puts stand-in kernels in place of the real ones for the scope.
class TKernelScope {
 public:
  TKernelScope(TPrecision Precision, TBenchKernel DataSet1, TBenchKernel DataSet2)
      : Precision(Precision), Saved(BenchKernels(Precision))
  {
    BenchKernels(Precision) = {std::move(DataSet1), std::move(DataSet2)};
  }
  ~TKernelScope() { BenchKernels(Precision) = Saved; }

 private:
  TPrecision Precision;
  TBenchKernelPair Saved;
};
