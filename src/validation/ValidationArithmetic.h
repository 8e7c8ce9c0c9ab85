// The arithmetic by which the validation judges a result. Every comparison is X87Greater or
// X87Equal, the ordered and signalling FCOMI: a NaN operand raises the invalid-operation
// exception under the program's control word, so a NaN can never slip through a test. A
// compiler emits the quiet FUCOMI for some comparisons (GCC for ==, Clang for all of them),
// which is why no comparison is left to the compiler.
#pragma once

#include "numeric/X87.h"

// The relative error q = |Minuend - Subtrahend| / |Divisor|, formed in x87 registers (FSUB,
// FABS, FDIV on long double) under the control word in force. A zero divisor raises the
// zero-divide exception, or the invalid-operation exception when the difference is zero too.
inline long double RelativeError(long double Minuend, long double Subtrahend, long double Divisor)
{
  return __builtin_fabsl(Minuend - Subtrahend) / __builtin_fabsl(Divisor);
}
