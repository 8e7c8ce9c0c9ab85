// The arithmetic by which the validation judges a result. Every comparison is FCOMI, the
// ordered and signalling x87 comparison: a NaN operand raises the invalid-operation exception
// under the program's control word, so a NaN can never slip through a test. A compiler
// emits the quiet FUCOMI for some comparisons (GCC for ==, Clang for all of them), which is
// why no comparison here is left to the compiler.
#pragma once

// A > B. Should a candidate have masked the invalid-operation exception, unordered operands
// give false.
inline bool X87Greater(long double A, long double B)
{
  bool Greater;
  asm volatile("fcomip %%st(1), %%st\n\tfstp %%st(0)"
               : "=@cca"(Greater)
               : "t"(A), "u"(B)
               : "st", "st(1)");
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

// The relative error q = |Minuend - Subtrahend| / |Divisor|, formed in x87 registers (FSUB,
// FABS, FDIV on long double) under the control word in force. A zero divisor raises the
// zero-divide exception, or the invalid-operation exception when the difference is zero too.
inline long double RelativeError(long double Minuend, long double Subtrahend, long double Divisor)
{
  return __builtin_fabsl(Minuend - Subtrahend) / __builtin_fabsl(Divisor);
}
