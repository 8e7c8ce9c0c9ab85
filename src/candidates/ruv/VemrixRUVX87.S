// The RUV family's x87 code: the conversion subroutines that Vemrix_RUV_IA32_1 and
// Vemrix_RUV_IA32_2 call, and Vemrix_RUV_IA32_3, which keeps everything in registers.
//
//   PolarToRect:  Re = cos(p) * a,  Im = sin(p) * a
//   RectToPolar:  Amplitude = sqrt(re^2 + im^2),  Phase = atan2(im, re)
//   Vemrix:       Z = RectToPolar(PolarToRect(X) + PolarToRect(Y))
//
// The subroutines take the input record at RDI and the output record at RSI; the candidate
// takes X at RDI, Y at RSI and Z at RDX.
#include "candidates/X87Routine.inc"
#include "candidates/ruv/VemrixRUVSequences.inc"

        .macro POLAR_TO_RECT_X87 name, width, second
        X87_ROUTINE \name
        fld     \width PTR [rdi + \second]      // p
        fsincos                                 // c : s
        fld     \width PTR [rdi]                // a : c : s
        fmul    st(1), st(0)                    // a : c*a : s
        fmulp   st(2), st(0)                    // c*a : s*a
        fstp    \width PTR [rsi]                // s*a
        fstp    \width PTR [rsi + \second]      // empty
        fwait
        ret
        X87_END \name
        .endm

        POLAR_TO_RECT_X87 PolarToRectX87E, EXTENDED_FIELDS
        POLAR_TO_RECT_X87 PolarToRectX87D, DOUBLE_FIELDS
        POLAR_TO_RECT_X87 PolarToRectX87S, SINGLE_FIELDS

// im^2 is left behind in ST3 and discarded by tagging its register empty instead of popping
// it, so the routine returns with every register empty but the stack top one position lower
// than on entry. It ends with the last store, without FWAIT.
        .macro RECT_TO_POLAR_X87 name, width, second
        X87_ROUTINE \name
        fld     \width PTR [rdi + \second]      // im
        fld     st(0)                           // im : im
        fmul    st(0), st(0)                    // im^2 : im
        fxch    st(1)                           // im : im^2
        fld     \width PTR [rdi]                // re : im : im^2
        fld     st(0)                           // re : re : im : im^2
        fmul    st(0), st(0)                    // re^2 : re : im : im^2
        fadd    st(0), st(3)                    // re^2 + im^2 : re : im : im^2
        ffree   st(3)                           // re^2 + im^2 : re : im : (empty)
        fsqrt                                   // sqrt(re^2 + im^2) : re : im : (empty)
        fstp    \width PTR [rsi]                // re : im : (empty)
        fpatan                                  // atan2(im, re) : (empty)
        fstp    \width PTR [rsi + \second]      // all registers empty
        ret
        X87_END \name
        .endm

        RECT_TO_POLAR_X87 RectToPolarX87E, EXTENDED_FIELDS
        RECT_TO_POLAR_X87 RectToPolarX87D, DOUBLE_FIELDS

// The single variant is a plain sequence of its own that loads each field twice. It ends with
// the last store, without FWAIT.
        X87_ROUTINE RectToPolarX87S
        fld     DWORD PTR [rdi]                 // re
        fmul    st(0), st(0)                    // re^2
        fld     DWORD PTR [rdi + 4]             // im : re^2
        fmul    st(0), st(0)                    // im^2 : re^2
        faddp   st(1), st(0)                    // re^2 + im^2
        fsqrt                                   // sqrt(re^2 + im^2)
        fstp    DWORD PTR [rsi]                 // empty
        fld     DWORD PTR [rdi + 4]             // im
        fld     DWORD PTR [rdi]                 // re : im
        fpatan                                  // atan2(im, re)
        fstp    DWORD PTR [rsi + 4]             // empty
        ret
        X87_END RectToPolarX87S

#include "candidates/ruv/VemrixRUVList.h"
