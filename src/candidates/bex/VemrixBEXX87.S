// Vemrix_BEX_IA32_1: each amplitude loaded once and duplicated before its FSINCOS, every
// intermediate in the register stack, the Phase written before the Amplitude.
//
//   re = cos(pX) * aX + cos(pY) * aY,   im = sin(pX) * aX + sin(pY) * aY
//   Z.Phase = atan2(im, re),            Z.Amplitude = sqrt(re^2 + im^2)
//
// X at RDI, Y at RSI, Z at RDX. Only the two stores into Z round to the routine's precision.
#include "candidates/X87Routine.inc"

        .macro BEX_IA32_1 name, width, second
        X87_ROUTINE \name
        fld     \width PTR [rdi]                // aX
        fld     st(0)                           // aX : aX
        fld     \width PTR [rdi + \second]      // pX : aX : aX
        fsincos                                 // cX : sX : aX : aX
        fmulp   st(2), st(0)                    // sX : xRe : aX
        fmulp   st(2), st(0)                    // xRe : xIm
        fld     \width PTR [rsi]                // aY : xRe : xIm
        fld     st(0)                           // aY : aY : xRe : xIm
        fld     \width PTR [rsi + \second]      // pY : aY : aY : xRe : xIm
        fsincos                                 // cY : sY : aY : aY : xRe : xIm
        fmulp   st(2), st(0)                    // sY : yRe : aY : xRe : xIm
        fmulp   st(2), st(0)                    // yRe : yIm : xRe : xIm
        faddp   st(2), st(0)                    // yIm : re : xIm
        faddp   st(2), st(0)                    // re : im
        PHASE_THEN_AMPLITUDE \width, \second    // empty
        fwait
        ret
        X87_END \name
        .endm

        BEX_IA32_1 Vemrix_BEX_IA32_1E, EXTENDED_FIELDS
        BEX_IA32_1 Vemrix_BEX_IA32_1D, DOUBLE_FIELDS
        BEX_IA32_1 Vemrix_BEX_IA32_1S, SINGLE_FIELDS
