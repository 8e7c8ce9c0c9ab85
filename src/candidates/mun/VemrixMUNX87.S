// The MUN family's x87 sequences: four orders of the same rectangular method, every
// intermediate in the register stack.
//
//   re = cos(pX) * aX + cos(pY) * aY,   im = sin(pX) * aX + sin(pY) * aY
//   Z.Amplitude = sqrt(re^2 + im^2),    Z.Phase = atan2(im, re)
//
// X at RDI, Y at RSI, Z at RDX. Only the two stores into Z round to the routine's precision.
// Where the extended variant ends without FWAIT, its last store is an 80-bit one, which
// cannot overflow.
#include "candidates/X87Routine.inc"
#include "candidates/mun/VemrixMUNSequences.inc"

#include "candidates/mun/VemrixMUNList.h"
