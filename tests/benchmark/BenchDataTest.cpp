#include "benchmark/BenchData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

uintptr_t AddressOf(const std::byte* Pointer) { return reinterpret_cast<uintptr_t>(Pointer); }

// Hands out blocks that start 8 bytes past a 64-byte boundary (8-aligned, not 16-aligned), so
// that no placement below can owe anything to a generous allocator, and records every block
// it hands out and takes back.
class TRecordingAllocator : public TBenchAllocator {
 public:
  struct TBlock {
    std::byte* Address;
    size_t Size;
  };
  std::byte* Allocate(size_t Size) override
  {
    std::byte* Block = TBenchAllocator::Allocate(Size + 8) + 8;
    Allocated.push_back({Block, Size});
    return Block;
  }
  void Release(std::byte* Block) override
  {
    Released.push_back(Block);
    TBenchAllocator::Release(Block - 8);
  }
  std::vector<TBlock> Allocated;
  std::vector<std::byte*> Released;
};

class BenchDataTest : public testing::Test {
 protected:
  void TearDown() override { ReleaseBenchData(); }
  // Members, so that they outlive the release in TearDown.
  TRecordingAllocator Allocator, OtherAllocator;
};

template <class TPolar>
void ExpectFieldsAt(const TBenchArray<TPolar>& Array, uintptr_t Residue)
{
  for (int i = 0; i < BenchElements; ++i) {
    EXPECT_EQ((AddressOf(Array.RecordAddress(i)) + offsetof(TPolar, Amplitude)) % 8, Residue) << i;
    EXPECT_EQ((AddressOf(Array.RecordAddress(i)) + offsetof(TPolar, Phase)) % 8, Residue) << i;
  }
}

TEST_F(BenchDataTest, DoubleFieldsOfDataSet1AreMisalignedAndExtendedRecordsOfDataSet2LieEightBytesOff)
{
  InitBenchData(Allocator);
  for (const auto* Array : {&Bench1XD, &Bench1YD, &Bench1ZD}) {
    ASSERT_EQ(AddressOf(Array->Storage) % 8, 0u);
    ExpectFieldsAt(*Array, 4);
  }
  for (const auto* Array : {&Bench2XD, &Bench2YD, &Bench2ZD}) ExpectFieldsAt(*Array, 0);
  for (const auto* Array : {&Bench1XE, &Bench1YE, &Bench1ZE}) EXPECT_EQ(Array->WorkingStart - Array->Storage, 0);
  for (const auto* Array : {&Bench2XE, &Bench2YE, &Bench2ZE}) EXPECT_EQ(Array->WorkingStart - Array->Storage, 8);
  for (const auto* Array : {&Bench1XS, &Bench1YS, &Bench1ZS, &Bench2XS, &Bench2YS, &Bench2ZS})
    EXPECT_EQ(Array->WorkingStart, Array->Storage);
}

TEST_F(BenchDataTest, ArraysAreAllocatedWithTheirElementCountsInTableOrderAndTheUsedRecordsFitInside)
{
  InitBenchData(Allocator);
  const std::byte* const InOrder[] = {
      Bench1XE.Storage, Bench1XD.Storage, Bench1XS.Storage, Bench1YE.Storage, Bench1YD.Storage, Bench1YS.Storage,
      Bench1ZE.Storage, Bench1ZD.Storage, Bench1ZS.Storage, Bench2XE.Storage, Bench2XD.Storage, Bench2XS.Storage,
      Bench2YE.Storage, Bench2YD.Storage, Bench2YS.Storage, Bench2ZE.Storage, Bench2ZD.Storage, Bench2ZS.Storage};
  const size_t Sizes[] = {1000 * 32, 1004 * 16, 1000 * 8, 1000 * 32, 1004 * 16, 1000 * 8,
                          1000 * 32, 1004 * 16, 1000 * 8, 1008 * 32, 1000 * 16, 1000 * 8,
                          1008 * 32, 1000 * 16, 1000 * 8, 1008 * 32, 1000 * 16, 1000 * 8};
  ASSERT_EQ(Allocator.Allocated.size(), 18u);
  for (size_t Index = 0; Index < 18; ++Index) {
    EXPECT_EQ(Allocator.Allocated[Index].Address, InOrder[Index]) << Index;
    EXPECT_EQ(Allocator.Allocated[Index].Size, Sizes[Index]) << Index;
  }
  auto ExpectFits = [](const auto& Array) {
    EXPECT_LE(Array.RecordAddress(BenchElements),
              Array.Storage + Array.ElementsAllocated * (Array.RecordAddress(1) - Array.RecordAddress(0)));
  };
  ExpectFits(Bench1ZD);
  ExpectFits(Bench2ZE);
}

template <class TPolar>
void ExpectRecord(const TBenchArray<TPolar>& Array, int Index, long double Value)
{
  TPolar Record;
  std::memcpy(&Record, Array.RecordAddress(Index), sizeof Record);
  EXPECT_EQ(Record.Amplitude, Value) << Index;
  EXPECT_EQ(Record.Phase, Value) << Index;
}

template <class TPolar>
bool AllZero(const TBenchArray<TPolar>& Array)
{
  for (int i = 0; i < Array.ElementsAllocated * static_cast<int>(sizeof(TPolar)); ++i)
    if (Array.Storage[i] != std::byte{0}) return false;
  return true;
}

TEST_F(BenchDataTest, OperandsRunFromOneToAThousandAndResultsAreZero)
{
  InitBenchData();
  auto Check = [](const auto& X, const auto& Y, const auto& Z) {
    for (const auto* Operand : {&X, &Y}) {
      EXPECT_EQ(AddressOf(Operand->Storage) % 64, 0u) << "storage on a 64-byte boundary";
      ExpectRecord(*Operand, 0, 1);
      ExpectRecord(*Operand, 500, 501);
      ExpectRecord(*Operand, 999, 1000);
    }
    EXPECT_TRUE(AllZero(Z));
  };
  Check(Bench1XE, Bench1YE, Bench1ZE);
  Check(Bench1XD, Bench1YD, Bench1ZD);
  Check(Bench1XS, Bench1YS, Bench1ZS);
  Check(Bench2XE, Bench2YE, Bench2ZE);
  Check(Bench2XD, Bench2YD, Bench2ZD);
  Check(Bench2XS, Bench2YS, Bench2ZS);
}

TEST_F(BenchDataTest, RestoreMovesTheWorkingStartsBackWithoutMovingData)
{
  InitBenchData();
  RestoreBenchData();
  for (const auto* Array : {&Bench1XD, &Bench1YD, &Bench1ZD}) EXPECT_EQ(Array->WorkingStart, Array->Storage);
  for (const auto* Array : {&Bench2XE, &Bench2YE, &Bench2ZE}) EXPECT_EQ(Array->WorkingStart, Array->Storage);
  double Amplitude;
  std::memcpy(&Amplitude, Bench1XD.Storage + 4, sizeof Amplitude);
  EXPECT_EQ(Amplitude, 1.0) << "record 0 still begins 4 bytes into the storage";
}

// A batch run ends without the close handler: the six shifted arrays are released as they
// stand, through their owning handles.
TEST_F(BenchDataTest, ReleaseFreesExactlyWhatWasAllocatedWithOrWithoutRestore)
{
  for (bool Restored : {false, true}) {
    SCOPED_TRACE(Restored ? "restored" : "still shifted");
    TRecordingAllocator Recorder;
    InitBenchData(Recorder);
    if (Restored) RestoreBenchData();
    ReleaseBenchData();
    ASSERT_EQ(Recorder.Released.size(), Recorder.Allocated.size());
    for (size_t Index = 0; Index < Recorder.Allocated.size(); ++Index)
      EXPECT_EQ(Recorder.Released[Index], Recorder.Allocated[Index].Address) << Index;
    EXPECT_EQ(Bench2ZE.Storage, nullptr);
    ReleaseBenchData();
    EXPECT_EQ(Recorder.Released.size(), Recorder.Allocated.size()) << "a second release frees nothing";
  }
}

TEST_F(BenchDataTest, InitialisingAgainReleasesTheEarlierData)
{
  InitBenchData(Allocator);
  InitBenchData(OtherAllocator);
  EXPECT_EQ(Allocator.Released.size(), 18u);
  EXPECT_EQ(OtherAllocator.Released.size(), 0u);
}

TEST(BenchDataDeathTest, DataStillHeldAtExitAreReleasedThroughTheirLiveAllocator)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A batch run ends with std::exit from inside a handler, without the close handler. The
  // allocator tells at its own destruction what had come back to it by then.
  class TAllocatorThatCounts final : public TRecordingAllocator {
   public:
    ~TAllocatorThatCounts() override
    {
      std::fprintf(stderr, "released %zu of %zu blocks\n", Released.size(), Allocated.size());
    }
  };
  EXPECT_EXIT(
      {
        static TAllocatorThatCounts Allocator;
        InitBenchData(Allocator);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "released 18 of 18 blocks");
}

}  // namespace
