// The x87 unit's and the SSE unit's control and state, and the control word the program keeps
// standing: the words that say how the arithmetic rounds and which exceptions trap, read and
// loaded one instruction each. The arithmetic itself is in numeric/X87.h.
#pragma once

#include <cstdint>

// Invalid operation, zero divide and overflow unmasked; 64-bit significand; round to nearest.
inline constexpr uint16_t StartControlWord = 0x1332;

// Bit 6 of the control word is reserved and reads back as 1 on current processors.
inline constexpr uint16_t ReservedControlWordBit = 0x0040;

// The control word restored after every caught processor exception.
extern uint16_t StandingControlWord;

inline uint16_t X87GetControlWord()
{
  uint16_t Word;
  asm volatile("fnstcw %0" : "=m"(Word));
  return Word;
}

inline void X87LoadControlWord(uint16_t Word) { asm volatile("fldcw %0" : : "m"(Word)); }

inline uint16_t X87GetStatusWord()
{
  uint16_t Word;
  asm volatile("fnstsw %0" : "=m"(Word));
  return Word;
}

inline void X87ClearExceptions() { asm volatile("fnclex"); }
inline void X87Initialise() { asm volatile("fninit"); }
inline void X87Wait() { asm volatile("fwait" : : : "memory"); }

// The 28-byte protected-mode environment that FNSTENV stores; FNSTENV also masks all x87
// exceptions, so the control word is reloaded afterwards.
struct TX87Environment {
  uint32_t ControlWord, StatusWord, TagWord, InstructionPointer, CodeSelector, OperandPointer, OperandSelector;
};

inline TX87Environment X87GetEnvironment()
{
  TX87Environment Env;
  asm volatile("fnstenv %0\n\tfldcw %0" : "=m"(Env) : : "memory");
  return Env;
}

// Stack-top field (bits 11 to 13) of the status word.
inline unsigned X87StackTop(uint32_t StatusWord) { return (StatusWord >> 11) & 7; }

// True when all eight registers are tagged empty (tag 11 each).
inline bool X87AllRegistersEmpty() { return (X87GetEnvironment().TagWord & 0xFFFF) == 0xFFFF; }

inline uint32_t GetMxcsr()
{
  uint32_t Value;
  asm volatile("stmxcsr %0" : "=m"(Value));
  return Value;
}

inline void SetMxcsr(uint32_t Value) { asm volatile("ldmxcsr %0" : : "m"(Value)); }

// Loads StartControlWord and makes it the standing word: the first step of StartProgram, and
// how a test puts the unit back as the program starts.
void LoadStartControlWord();

// Makes Word the standing word and loads it, clearing any pending exception first so that
// the load cannot raise one.
void LoadStandingControlWord(uint16_t Word);

// Recovery after a caught processor exception: FNINIT, then FLDCW of StandingControlWord.
void RecoverX87();
