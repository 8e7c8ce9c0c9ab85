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

// Every sequence candidate of the lists, in each of its precisions.
#undef VEMRIX_SEQUENCE_CANDIDATE
#define VEMRIX_SEQUENCE_CANDIDATE(Name, In, Sequence) X87_IN_PRECISIONS(INLINE_PASS, Name, In, Sequence)
#include "candidates/CandidateList.h"
