// Every candidate, named once, in the order of the extended list; the double and the single
// list keep that order without the extended-only candidates. The registry's three lists, the
// routines of each family's X87.S and the benchmark programs' inlined sequences are all
// written from these lines, so a candidate added here is added everywhere or fails the build.
// Plain preprocessor lines, for the C++ sources and the assembly alike. Before including,
// define the two kinds of line:
//   VEMRIX_CANDIDATE(Name, In)                     compiled from C++, or calling subroutines
//   VEMRIX_SEQUENCE_CANDIDATE(Name, In, Sequence)  a straight-line x87 sequence, the macro of
//                                                  its family's Sequences.inc
// In is ALL (the routines NameE, NameD and NameS) or EXTENDED (NameE alone); a family's X87.S
// includes only its own list (e.g. mun/VemrixMUNList.h), after X87Routine.inc.
#include "candidates/CandidatePrecisions.h"
// The families in list order, not sorted.
// clang-format off
#include "candidates/ruv/VemrixRUVList.h"
#include "candidates/tov/VemrixTOVList.h"
#include "candidates/mun/VemrixMUNList.h"
#include "candidates/bex/VemrixBEXList.h"
// clang-format on
