/*
 * Checks that precision and rounding choices reach both the x87 control word and its copy in
 * StandingControlWord, and that SSE detection follows the CPUID answers. Choices persist from one
 * call to the next, so the table test resets the state before each case. Detection leaves its
 * result in the shared SseSupported; a fake processor supplies the answers except in the last
 * call.
 */
#include "numeric/FloatingPointControl.h"

#include <gtest/gtest.h>

#include "X87TestSupport.h"

namespace {

using FloatingPointControlTest = TStartStateTest;

TEST_F(FloatingPointControlTest, StartsWithTheStartWordAsTheProcessorReportsIt)
{
  EXPECT_EQ(X87GetControlWord(), 0x1372);  // 0x1332 with the reserved bit 6 read back as 1
  EXPECT_EQ(StandingControlWord, 0x1332);
  EXPECT_EQ(PrecisionSelection().Index(), 2);
  EXPECT_EQ(RoundingSelection().Index(), 0);
}

struct TChoiceCase {
  const char* What;
  int Precision, Rounding;  // -2: leave that selection alone
  uint16_t ExpectedWord;    // bit 6 masked out
};

TEST_F(FloatingPointControlTest, ChoicesReplaceOnlyTheirFieldAndBecomeTheStandingWord)
{
  // Precision sits in bits 8 and 9, rounding in bits 10 and 11. From 0x1332, Single clears the
  // precision bits to give 0x1032, and rmTruncate then sets both rounding bits, 0x0C00, to give
  // 0x1C32. An index of -1 stands for no item chosen.
  const TChoiceCase Cases[] = {
      {"Single then rmTruncate", 0, 3, 0x1C32},
      {"Double", 1, -2, 0x1232},
      {"Extended", 2, -2, 0x1332},
      {"rmDown", -2, 1, 0x1732},
      {"rmUp under Double", 1, 2, 0x1A32},
      {"no precision item leaves the word", -1, -2, 0x1332},
      {"no rounding item applies nearest", 0, -1, 0x1032},
  };
  for (const TChoiceCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    // Back to the start word; otherwise Double after the first case would give 0x1E32 instead of
    // 0x1232.
    TearDown();
    if (Case.Precision != -2) PrecisionSelection().Choose(Case.Precision);
    if (Case.Rounding != -2) RoundingSelection().Choose(Case.Rounding);
    EXPECT_EQ(ControlWordWithoutReservedBit(), Case.ExpectedWord);
    EXPECT_EQ(StandingControlWord & ~ReservedControlWordBit, Case.ExpectedWord);
  }
  TearDown();
  PrecisionSelection().Choose(0);
  RoundingSelection().Choose(3);
  EXPECT_EQ(X87GetControlWord(), 0x1C72) << "read-back form after Single and rmTruncate";
}

TEST_F(FloatingPointControlTest, ChoosingTheShownItemDoesNotEvenClearPendingFlags)
{
  // An inexact division raises the (masked) precision flag, bit 5 of the status word.
  volatile long double Three = 3;
  // The volatiles keep the division at run time; folded by the compiler, it would raise no flag.
  volatile long double Third = 1 / Three;
  (void)Third;
  ASSERT_TRUE(X87GetStatusWord() & 0x20);
  // Items 2 and 0 are the current ones in the start state, so these two calls must leave the
  // processor alone.
  PrecisionSelection().Choose(2);
  RoundingSelection().Choose(0);
  EXPECT_TRUE(X87GetStatusWord() & 0x20);
  PrecisionSelection().Choose(1);
  EXPECT_FALSE(X87GetStatusWord() & 0x20) << "an applied change clears pending flags";
}

class TFakeProcessor final : public TProcessorProbe {
 public:
  explicit TFakeProcessor(uint32_t MaxLeaf, uint32_t Leaf1Edx) : MaxLeaf(MaxLeaf), Leaf1Edx(Leaf1Edx) {}
  bool CpuidSupported() override { return true; }
  bool FpuPresent() override { return true; }
  TCpuidResult Cpuid(uint32_t Leaf, uint32_t) override
  {
    TCpuidResult R;
    if (Leaf == 0) R.Eax = MaxLeaf;
    // Leaf 1 is answered even when MaxLeaf is 0, so detection that ignored the highest leaf would
    // find the SSE bit and fail the first check.
    if (Leaf == 1) R.Edx = Leaf1Edx;
    return R;
  }
  bool SseInstructionRuns() override { return true; }
  uint32_t ProcessorCount() override { return 1; }
  std::vector<TCpuidResult> CpuidOnEachProcessor(uint32_t, uint32_t Leaf) override { return {Cpuid(Leaf, 0)}; }
  uint32_t MaxLeaf, Leaf1Edx;
};

TEST(DetectSseSupportTest, ReadsLeafOneOnlyWhenTheProcessorReportsIt)
{
  // Bit 25 of EDX in leaf 1 is the SSE flag. The results false, true, false show that a later call
  // overwrites the earlier one in both directions.
  TFakeProcessor NoLeafOne(0, 1u << 25), WithSse(1, 1u << 25), WithoutSse(1, 0);
  DetectSseSupport(NoLeafOne);
  EXPECT_FALSE(SseSupported);
  DetectSseSupport(WithSse);
  EXPECT_TRUE(SseSupported);
  DetectSseSupport(WithoutSse);
  EXPECT_FALSE(SseSupported);
  DetectSseSupport();
  EXPECT_TRUE(SseSupported) << "every x86-64 processor has SSE";
}

}  // namespace
