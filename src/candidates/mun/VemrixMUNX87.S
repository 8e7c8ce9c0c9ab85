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

// Extended only; the Amplitude is written first, and the routine ends without FWAIT.
        X87_ROUTINE Vemrix_MUN_IA32_1E
        CONVERT_X_THEN_Y_AND_ADD EXTENDED_FIELDS     // re : im
        fld     st(0)                           // re : re : im
        fmul    st(0), st(0)                    // re^2 : re : im
        fld     st(2)                           // im : re^2 : re : im
        fmul    st(0), st(0)                    // im^2 : re^2 : re : im
        faddp   st(1), st(0)                    // re^2 + im^2 : re : im
        fsqrt                                   // sqrt(re^2 + im^2) : re : im
        fstp    TBYTE PTR [rdx]                 // re : im
        fpatan                                  // atan2(im, re)
        fstp    TBYTE PTR [rdx + 16]            // empty
        ret
        X87_END Vemrix_MUN_IA32_1E

        .macro MUN_IA32_2 name, width, second
        X87_ROUTINE \name
        CONVERT_X_THEN_Y_AND_ADD \width, \second     // re : im
        PHASE_THEN_AMPLITUDE \width, \second    // empty
        fwait
        ret
        X87_END \name
        .endm

        MUN_IA32_2 Vemrix_MUN_IA32_2E, EXTENDED_FIELDS
        MUN_IA32_2 Vemrix_MUN_IA32_2D, DOUBLE_FIELDS
        MUN_IA32_2 Vemrix_MUN_IA32_2S, SINGLE_FIELDS

// Amplitude loaded first and copied from the stack; from the products on, the imaginary part
// lies above the real part.
        .macro MUN_IA32_3 name, width, second
        X87_ROUTINE \name
        fld     \width PTR [rdi]                // aX
        fld     \width PTR [rdi + \second]      // pX : aX
        fsincos                                 // cX : sX : aX
        fld     st(2)                           // aX : cX : sX : aX
        fmulp   st(2), st(0)                    // cX : xIm : aX
        fmulp   st(2), st(0)                    // xIm : xRe
        fld     \width PTR [rsi]                // aY : xIm : xRe
        fld     \width PTR [rsi + \second]      // pY : aY : xIm : xRe
        fsincos                                 // cY : sY : aY : xIm : xRe
        fld     st(2)                           // aY : cY : sY : aY : xIm : xRe
        fmulp   st(2), st(0)                    // cY : yIm : aY : xIm : xRe
        fmulp   st(2), st(0)                    // yIm : yRe : xIm : xRe
        faddp   st(2), st(0)                    // yRe : im : xRe
        faddp   st(2), st(0)                    // im : re
        fld     st(0)                           // im : im : re
        fld     st(2)                           // re : im : im : re
        fpatan                                  // atan2(im, re) : im : re
        fstp    \width PTR [rdx + \second]      // im : re
        fmul    st(0), st(0)                    // im^2 : re
        fxch    st(1)                           // re : im^2
        fmul    st(0), st(0)                    // re^2 : im^2
        faddp   st(1), st(0)                    // im^2 + re^2
        fsqrt                                   // sqrt(re^2 + im^2)
        fstp    \width PTR [rdx]                // empty
        .ifnc \width, TBYTE
        fwait
        .endif
        ret
        X87_END \name
        .endm

        MUN_IA32_3 Vemrix_MUN_IA32_3E, EXTENDED_FIELDS
        MUN_IA32_3 Vemrix_MUN_IA32_3D, DOUBLE_FIELDS
        MUN_IA32_3 Vemrix_MUN_IA32_3S, SINGLE_FIELDS

// Both FSINCOS first (X, then Y), then the amplitude of X, then that of Y.
        .macro MUN_IA32_4 name, width, second
        X87_ROUTINE \name
        fld     \width PTR [rdi + \second]      // pX
        fsincos                                 // cX : sX
        fld     \width PTR [rsi + \second]      // pY : cX : sX
        fsincos                                 // cY : sY : cX : sX
        fld     \width PTR [rdi]                // aX : cY : sY : cX : sX
        fmul    st(3), st(0)                    // aX : cY : sY : xRe : sX
        fmulp   st(4), st(0)                    // cY : sY : xRe : xIm
        fld     \width PTR [rsi]                // aY : cY : sY : xRe : xIm
        fmul    st(1), st(0)                    // aY : yRe : sY : xRe : xIm
        fmulp   st(2), st(0)                    // yRe : yIm : xRe : xIm
        faddp   st(2), st(0)                    // yIm : re : xIm
        faddp   st(2), st(0)                    // re : im
        PHASE_THEN_AMPLITUDE \width, \second    // empty
        .ifnc \width, TBYTE
        fwait
        .endif
        ret
        X87_END \name
        .endm

        MUN_IA32_4 Vemrix_MUN_IA32_4E, EXTENDED_FIELDS
        MUN_IA32_4 Vemrix_MUN_IA32_4D, DOUBLE_FIELDS
        MUN_IA32_4 Vemrix_MUN_IA32_4S, SINGLE_FIELDS
