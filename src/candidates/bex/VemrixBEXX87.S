// Vemrix_BEX_IA32_1: each amplitude loaded once and duplicated before its FSINCOS, every
// intermediate in the register stack, the Phase written before the Amplitude.
//
//   re = cos(pX) * aX + cos(pY) * aY,   im = sin(pX) * aX + sin(pY) * aY
//   Z.Phase = atan2(im, re),            Z.Amplitude = sqrt(re^2 + im^2)
//
// X at RDI, Y at RSI, Z at RDX. Only the two stores into Z round to the routine's precision.
#include "candidates/X87Routine.inc"
#include "candidates/bex/VemrixBEXSequences.inc"

#include "candidates/bex/VemrixBEXList.h"
