// The one-instruction helpers of code written without assembly, beyond the range of the
// trigonometric instructions, where FSINCOS pushes nothing.
#include "numeric/X87.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "X87TestSupport.h"
#include "platform/FaultGuard.h"

namespace {

constexpr uint16_t InvalidOperationMask = 0x0001;
constexpr uint16_t InvalidOperationFlag = 0x0001, StackFaultFlag = 0x0040, C1 = 0x0200;

using X87HelpersTest = TStartStateTest;

// Read through a volatile, so that the compiler computes with it and cannot fold it away.
long double Opaque(long double V)
{
  volatile long double Slot = V;
  return Slot;
}

TEST_F(X87HelpersTest, BeyondTheRangeCosAndSinReturnTheOperandAndSinCosLacksTheSine)
{
  X87LoadControlWord(StartControlWord | InvalidOperationMask);  // masked, to see the values
  for (const long double Theta : {0x1p63L, -0x1p64L, LDBL_MAX}) {
    SCOPED_TRACE(Theta);
    X87ClearExceptions();
    EXPECT_EQ(X87Cos(Opaque(Theta)), Theta);
    EXPECT_EQ(X87Sin(Opaque(Theta)), Theta);
    EXPECT_EQ(X87GetStatusWord() & 0x3F, 0) << "no exception flag";

    // A value of the caller's on the register stack across the helper must stay its own: it
    // must neither be taken for the missing sine nor be lost.
    const long double Kept = Opaque(3.5L) * 2;
    long double Sine = 1, Cosine = 1;
    X87SinCos(Opaque(Theta), Sine, Cosine);
    const long double KeptPlusOne = Kept + 1;
    const uint16_t Status = X87GetStatusWord();
    EXPECT_EQ(Cosine, Theta);
    EXPECT_TRUE(std::isnan(Sine)) << Sine;
    EXPECT_EQ(KeptPlusOne, 8);
    EXPECT_EQ(Status & (InvalidOperationFlag | StackFaultFlag | C1), InvalidOperationFlag | StackFaultFlag)
        << "a stack underflow";
    EXPECT_TRUE(X87AllRegistersEmpty());
  }
}

TEST_F(X87HelpersTest, UnderTheProgramsControlWordTheMissingSineTraps)
{
  long double Sine = 1, Cosine = 1;
  try {
    RunGuarded([&] { X87SinCos(Opaque(0x1p63L), Sine, Cosine); });
    ADD_FAILURE() << "no trap";
  } catch (const TProcessorFault& Fault) {
    EXPECT_STREQ(Fault.what(), "Invalid floating point operation");
  }
  EXPECT_EQ(Sine, 1) << "the store that trapped left its destination";
  EXPECT_TRUE(X87AllRegistersEmpty());
  EXPECT_EQ(ControlWordWithoutReservedBit(), StartControlWord);
}

}  // namespace
