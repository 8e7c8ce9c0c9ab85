// The straight-line x87 candidates' own sequences, inlined into a loop over the records: no
// call, no copy through a result on the stack, each result stored straight into Z. Timed
// beside the candidates, the fastest one's loop is the floor of its precision, and the
// candidate through the timing kernel ÷ its sequence here is what the kernel's loop costs.
//
// void InlinePass_<candidate>(const std::byte* X, const std::byte* Y, std::byte* Z, int Count)
// Count records from X, Y and Z on, at the record stride of the precision; Count ≥ 1.
#include "candidates/X87Routine.inc"
#include "candidates/bex/VemrixBEXSequences.inc"
#include "candidates/mun/VemrixMUNSequences.inc"
#include "candidates/ruv/VemrixRUVSequences.inc"
#include "candidates/tov/VemrixTOVSequences.inc"

        .macro INLINE_PASS name, sequence, width, second
        X87_ROUTINE InlinePass_\name
1:
        \sequence \width, \second
        add     rdi, 2 * \second
        add     rsi, 2 * \second
        add     rdx, 2 * \second
        dec     ecx
        jnz     1b
        ret
        X87_END InlinePass_\name
        .endm

        INLINE_PASS Vemrix_RUV_IA32_3E, RUV_IA32_3, EXTENDED_FIELDS
        INLINE_PASS Vemrix_TOV_IA32_1E, TOV_IA32_1, EXTENDED_FIELDS
        INLINE_PASS Vemrix_TOV_IA32_1D, TOV_IA32_1, DOUBLE_FIELDS
        INLINE_PASS Vemrix_TOV_IA32_1S, TOV_IA32_1, SINGLE_FIELDS
        INLINE_PASS Vemrix_MUN_IA32_1E, MUN_IA32_1, EXTENDED_FIELDS
        INLINE_PASS Vemrix_MUN_IA32_2E, MUN_IA32_2, EXTENDED_FIELDS
        INLINE_PASS Vemrix_MUN_IA32_2D, MUN_IA32_2, DOUBLE_FIELDS
        INLINE_PASS Vemrix_MUN_IA32_2S, MUN_IA32_2, SINGLE_FIELDS
        INLINE_PASS Vemrix_MUN_IA32_3E, MUN_IA32_3, EXTENDED_FIELDS
        INLINE_PASS Vemrix_MUN_IA32_3D, MUN_IA32_3, DOUBLE_FIELDS
        INLINE_PASS Vemrix_MUN_IA32_3S, MUN_IA32_3, SINGLE_FIELDS
        INLINE_PASS Vemrix_MUN_IA32_4E, MUN_IA32_4, EXTENDED_FIELDS
        INLINE_PASS Vemrix_MUN_IA32_4D, MUN_IA32_4, DOUBLE_FIELDS
        INLINE_PASS Vemrix_MUN_IA32_4S, MUN_IA32_4, SINGLE_FIELDS
        INLINE_PASS Vemrix_BEX_IA32_1E, BEX_IA32_1, EXTENDED_FIELDS
        INLINE_PASS Vemrix_BEX_IA32_1D, BEX_IA32_1, DOUBLE_FIELDS
        INLINE_PASS Vemrix_BEX_IA32_1S, BEX_IA32_1, SINGLE_FIELDS
