// One-instruction x87 helpers for code written without assembly. Each math helper executes
// exactly the named instruction on 80-bit operands, so its result follows the precision and
// rounding control of the x87 control word in force; each store helper issues one FSTP
// straight into its destination followed by FWAIT, so an unmasked exception of the store
// surfaces at once and leaves the destination unchanged.
#pragma once

#include <cstdint>

// FCOS, FSIN and FSINCOS reduce only an operand of magnitude below 2^63. A larger one they
// leave in ST0 unreduced and set C2: X87Cos and X87Sin then return the operand itself, and a
// routine built on them multiplies the unreduced phase by its amplitude.
inline long double X87Cos(long double Theta)
{
  long double R;
  asm volatile("fcos" : "=t"(R) : "0"(Theta));
  return R;
}

inline long double X87Sin(long double Theta)
{
  long double R;
  asm volatile("fsin" : "=t"(R) : "0"(Theta));
  return R;
}

// FSINCOS leaves the cosine in ST0 and the sine in ST1. Beyond the range it pushes nothing:
// the cosine is then the unreduced operand, and the sine's register is the empty one below
// it, so the first use of the sine is a stack underflow, an invalid operation, as in any x87
// sequence built on FSINCOS: it traps under the program's control word and reads as the
// indefinite NaN when masked. That holds only while the compiler keeps no value of its own
// below the operand, hence the clobbers: such a value would pass for the sine, and a
// register the compiler counts on would be empty.
inline void X87SinCos(long double Theta, long double& Sine, long double& Cosine)
{
  long double C, S;
  asm volatile("fsincos"
               : "=t"(C), "=u"(S)
               : "0"(Theta)
               : "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
  Sine = S;
  Cosine = C;
}

inline long double X87Sqrt(long double V)
{
  long double R;
  asm volatile("fsqrt" : "=t"(R) : "0"(V));
  return R;
}

// FPATAN with ST1 = Y and ST0 = X: atan2(Y, X).
inline long double X87Atan2(long double Y, long double X)
{
  long double R;
  asm volatile("fpatan" : "=t"(R) : "0"(X), "u"(Y) : "st(1)");
  return R;
}

inline void X87Store(long double& Destination, long double V)
{
  asm volatile("fstpt %0\n\tfwait" : "=m"(Destination) : "t"(V) : "st");
}

inline void X87Store(double& Destination, long double V)
{
  asm volatile("fstpl %0\n\tfwait" : "=m"(Destination) : "t"(V) : "st");
}

inline void X87Store(float& Destination, long double V)
{
  asm volatile("fstps %0\n\tfwait" : "=m"(Destination) : "t"(V) : "st");
}

// A value held in precision P: stored into a P (rounded by the control word, FWAIT after the
// store) and loaded back exactly.
template <class P>
inline long double X87Hold(long double V)
{
  P Slot;
  X87Store(Slot, V);
  return Slot;
}

inline uint16_t X87GetControlWord()
{
  uint16_t Word;
  asm volatile("fnstcw %0" : "=m"(Word));
  return Word;
}

inline void X87LoadControlWord(uint16_t Word)
{
  asm volatile("fldcw %0" : : "m"(Word));
}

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
  uint32_t ControlWord, StatusWord, TagWord, InstructionPointer, CodeSelector, OperandPointer,
      OperandSelector;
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

inline void SetMxcsr(uint32_t Value)
{
  asm volatile("ldmxcsr %0" : : "m"(Value));
}
