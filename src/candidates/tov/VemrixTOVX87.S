// Vemrix_TOV_IA32_1: the rectangular method kept wholly in the register stack, the Phase
// written before the Amplitude.
//
//   re = cos(pX) * aX + cos(pY) * aY,   im = sin(pX) * aX + sin(pY) * aY
//   Z.Phase = atan2(im, re),            Z.Amplitude = sqrt(re^2 + im^2)
//
// X at RDI, Y at RSI, Z at RDX. Only the two stores into Z round to the routine's precision.
#include "candidates/X87Routine.inc"
#include "candidates/tov/VemrixTOVSequences.inc"

#include "candidates/tov/VemrixTOVList.h"
