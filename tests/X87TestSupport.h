// Helpers the tests share: restoring the program's start state, and bit-exact views of values.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "candidates/CandidateRegistry.h"
#include "numeric/FloatingPointControl.h"

// What the program holds for the whole process as it starts: the precision and rounding
// selections, each precision's first candidate, no SSE detected yet, the x87 unit under the
// start control word.
inline void RestoreStartState()
{
  PrecisionSelection().Choose(2);
  RoundingSelection().Choose(0);
  SelectFirstCandidates();
  SseSupported = false;
  X87Initialise();
  LoadStartControlWord();
}

// Puts the process back after each test, MXCSR as the test found it, so that a test that
// steps any of it cannot leak into the next one run in the same process.
class TStartStateTest : public testing::Test {
 protected:
  void TearDown() override
  {
    RestoreStartState();
    SetMxcsr(MxcsrBefore);
  }

 private:
  const uint32_t MxcsrBefore = GetMxcsr();
};

// The bits of a value: the 10 bytes of an extended one, the encoding of a double or single.
struct TExtendedBits {
  uint16_t SignExponent;
  uint64_t Significand;
  bool operator==(const TExtendedBits&) const = default;
};

inline TExtendedBits BitsOf(long double V)
{
  TExtendedBits B;
  std::memcpy(&B.Significand, &V, 8);
  std::memcpy(&B.SignExponent, reinterpret_cast<const char*>(&V) + 8, 2);
  return B;
}

inline uint64_t BitsOf(double V)
{
  uint64_t B;
  std::memcpy(&B, &V, 8);
  return B;
}

inline uint32_t BitsOf(float V)
{
  uint32_t B;
  std::memcpy(&B, &V, 4);
  return B;
}

inline std::ostream& operator<<(std::ostream& Out, const TExtendedBits& B)
{
  char Text[32];
  std::snprintf(Text, sizeof Text, "0x%04X:%016llX", B.SignExponent, static_cast<unsigned long long>(B.Significand));
  return Out << Text;
}

// The control word as the processor reports it, with the reserved bit 6 masked out.
inline uint16_t ControlWordWithoutReservedBit() { return X87GetControlWord() & ~ReservedControlWordBit; }
