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

        X87_CANDIDATE Vemrix_MUN_IA32_1E, MUN_IA32_1, EXTENDED_FIELDS

        X87_CANDIDATE Vemrix_MUN_IA32_2E, MUN_IA32_2, EXTENDED_FIELDS
        X87_CANDIDATE Vemrix_MUN_IA32_2D, MUN_IA32_2, DOUBLE_FIELDS
        X87_CANDIDATE Vemrix_MUN_IA32_2S, MUN_IA32_2, SINGLE_FIELDS

        X87_CANDIDATE Vemrix_MUN_IA32_3E, MUN_IA32_3, EXTENDED_FIELDS
        X87_CANDIDATE Vemrix_MUN_IA32_3D, MUN_IA32_3, DOUBLE_FIELDS
        X87_CANDIDATE Vemrix_MUN_IA32_3S, MUN_IA32_3, SINGLE_FIELDS

        X87_CANDIDATE Vemrix_MUN_IA32_4E, MUN_IA32_4, EXTENDED_FIELDS
        X87_CANDIDATE Vemrix_MUN_IA32_4D, MUN_IA32_4, DOUBLE_FIELDS
        X87_CANDIDATE Vemrix_MUN_IA32_4S, MUN_IA32_4, SINGLE_FIELDS
