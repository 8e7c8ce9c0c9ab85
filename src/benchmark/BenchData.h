// The two benchmark data sets: per precision the first operands X, the second operands Y and
// the results Z, 1000 records each. Both sets hold the same numbers and differ only in where
// the records sit: in data set 1 the double arrays start 4 bytes past their storage, so that
// every double field is misaligned; in data set 2 the extended arrays start 8 bytes past
// theirs. The two scores of a candidate thus show how sensitive it is to its data's placement.
// Also the per-run tick counts and the counter frequency, the rest of the timing kernels' state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "numeric/ComplexDataTypesUnit.h"
#include "platform/PerformanceCounter.h"

inline constexpr int BenchElements = 1000;  // records used per array; calls per timing pass
inline constexpr int BenchRuns = 5;         // timing runs per score

// One data array. The storage is kept apart from the working start, which lies the shift
// past it: readers and writers use only the working start, release only the storage. A
// shifted working start is deliberately misaligned for its record type, so records are
// reached through byte addresses, never through a typed pointer the compiler may trust.
template <class TPolar>
struct TBenchArray {
  int ElementsAllocated;
  size_t ShiftBytes;
  std::byte* Storage = nullptr;       // the owning handle
  std::byte* WorkingStart = nullptr;  // where record 0 begins

  std::byte* RecordAddress(int Index) const { return WorkingStart + Index * sizeof(TPolar); }
};

extern TBenchArray<TPolarComplexE> Bench1XE, Bench1YE, Bench1ZE, Bench2XE, Bench2YE, Bench2ZE;
extern TBenchArray<TPolarComplexD> Bench1XD, Bench1YD, Bench1ZD, Bench2XD, Bench2YD, Bench2ZD;
extern TBenchArray<TPolarComplexS> Bench1XS, Bench1YS, Bench1ZS, Bench2XS, Bench2YS, Bench2ZS;

// The three arrays a timing kernel works on.
template <class TPolar>
struct TBenchOperands {
  const TBenchArray<TPolar>& X;
  const TBenchArray<TPolar>& Y;
  TBenchArray<TPolar>& Z;
};

// The arrays of data set 1 or 2 for the record type.
template <class TPolar>
TBenchOperands<TPolar> BenchOperands(int DataSet);

// Ticks of each timing run of the last kernel call; zero at start.
extern std::array<int64_t, BenchRuns> BenchTimings;
// Ticks per second of the counter the kernels read.
extern int64_t CounterFrequency;

// Where the arrays' storage comes from. The blocks are zero-filled and start on a 64-byte
// boundary, so that the placements, and with them the scores, are the same on every run.
class TBenchAllocator {
 public:
  virtual ~TBenchAllocator() = default;
  virtual std::byte* Allocate(size_t Size);  // raises std::bad_alloc when memory is short
  virtual void Release(std::byte* Block);
};

TBenchAllocator& SystemBenchAllocator();

// Allocates, shifts and fills the eighteen arrays: record i of every X and Y array is
// (i+1, i+1), every Z array is zero. Data that are already there are released first. Data
// still there when the process ends are released then, through Allocator: it must live
// until the data are released, or until the process ends.
void InitBenchData(TBenchAllocator& Allocator = SystemBenchAllocator());

// Puts the working start of each shifted array back to the start of its storage; the data
// are not moved.
void RestoreBenchData();

// Releases the eighteen arrays through their owning handles, whether or not they were
// restored, with the allocator they came from. Releasing twice is harmless.
void ReleaseBenchData();
