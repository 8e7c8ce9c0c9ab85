// Vemrix_TOV_IA32_1: the rectangular method kept wholly in the register stack, the Phase
// written before the Amplitude.
//
//   re = cos(pX) * aX + cos(pY) * aY,   im = sin(pX) * aX + sin(pY) * aY
//   Z.Phase = atan2(im, re),            Z.Amplitude = sqrt(re^2 + im^2)
//
// X at RDI, Y at RSI, Z at RDX. Only the two stores into Z round to the routine's precision.
#include "candidates/X87Routine.inc"

        .macro TOV_IA32_1 name, width, second
        X87_ROUTINE \name
        fld     \width PTR [rdi + \second]      // pX
        fsincos                                 // cX : sX
        fld     \width PTR [rdi]                // aX : cX : sX
        fmul    st(2), st(0)                    // aX : cX : xIm
        fmulp   st(1), st(0)                    // xRe : xIm
        fld     \width PTR [rsi + \second]      // pY : xRe : xIm
        fsincos                                 // cY : sY : xRe : xIm
        fld     \width PTR [rsi]                // aY : cY : sY : xRe : xIm
        fmul    st(2), st(0)                    // aY : cY : yIm : xRe : xIm
        fmulp   st(1), st(0)                    // yRe : yIm : xRe : xIm
        faddp   st(2), st(0)                    // yIm : re : xIm
        faddp   st(2), st(0)                    // re : im
        fld     st(1)                           // im : re : im
        fld     st(1)                           // re : im : re : im
        fpatan                                  // atan2(im, re) : re : im
        fstp    \width PTR [rdx + \second]      // re : im
        fmul    st(0), st(0)                    // re^2 : im
        fxch    st(1)                           // im : re^2
        fmul    st(0), st(0)                    // im^2 : re^2
        faddp   st(1), st(0)                    // re^2 + im^2
        fsqrt                                   // sqrt(re^2 + im^2)
        fstp    \width PTR [rdx]                // empty
        fwait
        ret
        X87_END \name
        .endm

        TOV_IA32_1 Vemrix_TOV_IA32_1E, EXTENDED_FIELDS
        TOV_IA32_1 Vemrix_TOV_IA32_1D, DOUBLE_FIELDS
        TOV_IA32_1 Vemrix_TOV_IA32_1S, SINGLE_FIELDS
