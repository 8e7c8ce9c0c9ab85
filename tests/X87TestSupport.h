// Helpers the tests share: restoring the program's start state, and bit-exact views of values.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "numeric/FloatingPointControl.h"

// Puts the two selections and the x87 unit back to the start state after each test, so a test
// that steps them cannot leak into the next one run in the same process.
class TStartStateTest : public testing::Test {
 protected:
  void TearDown() override
  {
    PrecisionSelection().Choose(2);
    RoundingSelection().Choose(0);
    X87Initialise();
    LoadStartControlWord();
  }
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
