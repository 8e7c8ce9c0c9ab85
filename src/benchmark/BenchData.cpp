/*
 * Defines the benchmark arrays and manages their memory. Each array starts with only its element
 * count and shift; InitBenchData walks both data sets through a table of references, takes storage
 * from the allocator, sets the working starts and fills X and Y. Kernels reach the arrays through
 * BenchOperands, by record type and data set. ReleaseBenchData returns the blocks to the allocator
 * remembered at initialization and nulls the pointers, so it can run at any time, also at exit.
 */
#include "benchmark/BenchData.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "numeric/Precision.h"

namespace {

// Element counts: the spare room is counted in records although the shift is in bytes.
template <class TPolar>
constexpr TBenchArray<TPolar> Unshifted()
{
  return {BenchElements, 0};
}
template <class TPolar>
constexpr TBenchArray<TPolar> ShiftedBy(size_t Bytes)
{
  // A shift of 4 bytes adds 4 whole records, giving 1004. A record takes at least one byte, so the
  // 1000 used records still fit behind the shift.
  return {BenchElements + static_cast<int>(Bytes), Bytes};
}

}  // namespace

TBenchArray<TPolarComplexE> Bench1XE = Unshifted<TPolarComplexE>();
TBenchArray<TPolarComplexD> Bench1XD = ShiftedBy<TPolarComplexD>(4);
TBenchArray<TPolarComplexS> Bench1XS = Unshifted<TPolarComplexS>();
TBenchArray<TPolarComplexE> Bench1YE = Unshifted<TPolarComplexE>();
TBenchArray<TPolarComplexD> Bench1YD = ShiftedBy<TPolarComplexD>(4);
TBenchArray<TPolarComplexS> Bench1YS = Unshifted<TPolarComplexS>();
TBenchArray<TPolarComplexE> Bench1ZE = Unshifted<TPolarComplexE>();
TBenchArray<TPolarComplexD> Bench1ZD = ShiftedBy<TPolarComplexD>(4);
TBenchArray<TPolarComplexS> Bench1ZS = Unshifted<TPolarComplexS>();
TBenchArray<TPolarComplexE> Bench2XE = ShiftedBy<TPolarComplexE>(8);
TBenchArray<TPolarComplexD> Bench2XD = Unshifted<TPolarComplexD>();
TBenchArray<TPolarComplexS> Bench2XS = Unshifted<TPolarComplexS>();
TBenchArray<TPolarComplexE> Bench2YE = ShiftedBy<TPolarComplexE>(8);
TBenchArray<TPolarComplexD> Bench2YD = Unshifted<TPolarComplexD>();
TBenchArray<TPolarComplexS> Bench2YS = Unshifted<TPolarComplexS>();
TBenchArray<TPolarComplexE> Bench2ZE = ShiftedBy<TPolarComplexE>(8);
TBenchArray<TPolarComplexD> Bench2ZD = Unshifted<TPolarComplexD>();
TBenchArray<TPolarComplexS> Bench2ZS = Unshifted<TPolarComplexS>();

std::array<int64_t, BenchRuns> BenchTimings = {};
int64_t CounterFrequency = PerformanceCounterFrequency;

template <>
TBenchOperands<TPolarComplexE> BenchOperands(int DataSet)
{
  // Any number other than 1 selects data set 2, in all three specializations.
  if (DataSet == 1) return {Bench1XE, Bench1YE, Bench1ZE};
  return {Bench2XE, Bench2YE, Bench2ZE};
}

template <>
TBenchOperands<TPolarComplexD> BenchOperands(int DataSet)
{
  if (DataSet == 1) return {Bench1XD, Bench1YD, Bench1ZD};
  return {Bench2XD, Bench2YD, Bench2ZD};
}

template <>
TBenchOperands<TPolarComplexS> BenchOperands(int DataSet)
{
  if (DataSet == 1) return {Bench1XS, Bench1YS, Bench1ZS};
  return {Bench2XS, Bench2YS, Bench2ZS};
}

namespace {

constexpr size_t StorageAlignment = 64;

// The allocator that the present storage came from; null until the first InitBenchData. Storage
// must go back through it, so it may change only while no array holds a block.
TBenchAllocator* DataAllocator = nullptr;

// The arrays of one data set in the order they are allocated and released.
struct TDataSetArrays {
  TBenchArray<TPolarComplexE>& XE;
  TBenchArray<TPolarComplexD>& XD;
  TBenchArray<TPolarComplexS>& XS;
  TBenchArray<TPolarComplexE>& YE;
  TBenchArray<TPolarComplexD>& YD;
  TBenchArray<TPolarComplexS>& YS;
  TBenchArray<TPolarComplexE>& ZE;
  TBenchArray<TPolarComplexD>& ZD;
  TBenchArray<TPolarComplexS>& ZS;

  template <class TVisit>
  void ForEach(TVisit&& Visit) const
  {
    // The comma operator fixes the order from left to right, and with it the sequence of
    // allocations and releases.
    Visit(XE), Visit(XD), Visit(XS), Visit(YE), Visit(YD), Visit(YS), Visit(ZE), Visit(ZD), Visit(ZS);
  }
  // Leaves out the Z arrays, which keep the zeros of their allocation.
  template <class TVisit>
  void ForEachOperand(TVisit&& Visit) const
  {
    Visit(XE), Visit(XD), Visit(XS), Visit(YE), Visit(YD), Visit(YS);
  }
};

// The entries refer to the global arrays themselves, so what a visitor changes is seen by the
// kernels.
const TDataSetArrays DataSets[] = {
    {Bench1XE, Bench1XD, Bench1XS, Bench1YE, Bench1YD, Bench1YS, Bench1ZE, Bench1ZD, Bench1ZS},
    {Bench2XE, Bench2XD, Bench2XS, Bench2YE, Bench2YD, Bench2YS, Bench2ZE, Bench2ZD, Bench2ZS},
};

// Only the bytes that hold the value: an extended field's padding keeps the zeros of the
// allocation.
template <class P>
void StoreField(std::byte* Address, int64_t Value)
{
  const P Field = static_cast<P>(Value);
  // Copied bytewise because a shifted address may not be aligned for P.
  std::memcpy(Address, &Field, ValueBytes<P>);
}

template <class TPolar>
void Allocate(TBenchArray<TPolar>& Array)
{
  // If the allocator throws, Storage stays null and ReleaseBenchData passes over this array, while
  // those allocated before it can still be released.
  Array.Storage = DataAllocator->Allocate(Array.ElementsAllocated * sizeof(TPolar));
  Array.WorkingStart = Array.Storage + Array.ShiftBytes;
}

template <class TPolar>
void Fill(TBenchArray<TPolar>& Array)
{
  using P = decltype(TPolar::Amplitude);
  // Writes from the working start, so the shift must already be set by Allocate. Record 0 gets 1
  // and record 999 gets 1000; the spare records behind them are not written.
  for (int i = 0; i < BenchElements; ++i) {
    const int64_t Value = i + 1;
    StoreField<P>(Array.RecordAddress(i) + offsetof(TPolar, Amplitude), Value);
    StoreField<P>(Array.RecordAddress(i) + offsetof(TPolar, Phase), Value);
  }
}

}  // namespace

std::byte* TBenchAllocator::Allocate(size_t Size)
{
  // Rounds up to a multiple of the alignment, as aligned_alloc asks for: 100 bytes become 163 / 64
  // = 2 blocks, so 128.
  const size_t Rounded = (Size + StorageAlignment - 1) / StorageAlignment * StorageAlignment;
  void* Block = std::aligned_alloc(StorageAlignment, Rounded);
  if (Block == nullptr) throw std::bad_alloc();
  // The rounded tail is cleared as well, so no byte of the block depends on earlier use of the
  // memory.
  std::memset(Block, 0, Rounded);
  return static_cast<std::byte*>(Block);
}

void TBenchAllocator::Release(std::byte* Block) { std::free(Block); }

TBenchAllocator& SystemBenchAllocator()
{
  // Never destroyed: the data are released at exit, and no order of the exit-time clean-ups
  // may leave them to be released through an allocator that is gone.
  static TBenchAllocator* const Allocator = new TBenchAllocator;
  return *Allocator;
}

void InitBenchData(TBenchAllocator& Allocator)
{
  // The data live until the process ends, also when a batch run ends it with std::exit from
  // inside an event handler.
  static const bool ReleasedAtExit = std::atexit(ReleaseBenchData) == 0;
  (void)ReleasedAtExit;
  // Must come before the allocator is replaced, or old blocks would be released through the new
  // one. On the first call there is nothing to release.
  ReleaseBenchData();
  DataAllocator = &Allocator;
  for (const TDataSetArrays& Set : DataSets) {
    Set.ForEach([](auto& Array) { Allocate(Array); });
    Set.ForEachOperand([](auto& Array) { Fill(Array); });
  }
}

void RestoreBenchData()
{
  // Storage is left alone, so the blocks can still be released afterwards. To have the shifts
  // back, InitBenchData must run again.
  for (const TDataSetArrays& Set : DataSets) Set.ForEach([](auto& Array) { Array.WorkingStart = Array.Storage; });
}

void ReleaseBenchData()
{
  for (const TDataSetArrays& Set : DataSets)
    Set.ForEach([](auto& Array) {
      // The null test also covers a call before any initialization, when DataAllocator is still
      // null.
      if (Array.Storage != nullptr) DataAllocator->Release(Array.Storage);
      // Clearing both pointers makes the release at exit do nothing after an explicit one.
      Array.Storage = Array.WorkingStart = nullptr;
    });
}
