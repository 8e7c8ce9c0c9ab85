// One-instruction x87 helpers for code written without assembly. Each math helper executes
// exactly the named instruction on 80-bit operands, so its result follows the precision and
// rounding control of the x87 control word in force; each store helper issues one FSTP
// straight into its destination followed by FWAIT, so an unmasked exception of the store
// surfaces at once and leaves the destination unchanged. The x87 control and state words are
// in platform/X87State.h.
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
  asm volatile("fsincos" : "=t"(C), "=u"(S) : "0"(Theta) : "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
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

// FCOMI, the ordered and signalling comparison, and FDIV, for code that must not let the
// compiler choose: it emits the quiet FUCOMI for some comparisons and may fold or hoist a
// division.

// A > B. Should a candidate have masked the invalid-operation exception, unordered operands
// give false.
inline bool X87Greater(long double A, long double B)
{
  bool Greater;
  asm volatile("fcomip %%st(1), %%st\n\tfstp %%st(0)" : "=@cca"(Greater) : "t"(A), "u"(B) : "st", "st(1)");
  return Greater;
}

// A = B. Should a candidate have masked the invalid-operation exception, unordered operands
// give false.
inline bool X87Equal(long double A, long double B)
{
  bool Equal, Ordered;
  asm volatile("fcomip %%st(1), %%st\n\tfstp %%st(0)"
               : "=@cce"(Equal), "=@ccnp"(Ordered)
               : "t"(A), "u"(B)
               : "st", "st(1)");
  return Equal && Ordered;
}

// Dividend / Divisor by FDIV under the control word in force, executed on every call: the
// compiler may neither fold it into a constant nor move it out of a loop.
inline long double X87Divide(long double Dividend, long double Divisor)
{
  long double Quotient;
  asm volatile("fdiv %%st(1), %%st" : "=t"(Quotient) : "0"(Dividend), "u"(Divisor));
  return Quotient;
}

// V stored as a 64-bit integer under the rounding control in force (FISTP), FWAIT after it.
inline void X87StoreInteger(int64_t& Destination, long double V)
{
  asm volatile("fistpll %0\n\tfwait" : "=m"(Destination) : "t"(V) : "st");
}
