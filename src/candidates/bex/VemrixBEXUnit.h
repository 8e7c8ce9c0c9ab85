// The BEX family: one pure x87 sequence and one candidate without assembly.
#pragma once

#include "numeric/ComplexDataTypesUnit.h"

extern "C" {
// Each amplitude duplicated in the register stack before its FSINCOS; only the two stores into
// Z round to the routine's precision.
void Vemrix_BEX_IA32_1E(const TPolarComplexE& X, const TPolarComplexE& Y, TPolarComplexE& Z);
void Vemrix_BEX_IA32_1D(const TPolarComplexD& X, const TPolarComplexD& Y, TPolarComplexD& Z);
void Vemrix_BEX_IA32_1S(const TPolarComplexS& X, const TPolarComplexS& Y, TPolarComplexS& Z);

// Both FSINCOS before any multiplication, intermediates held in the routine's precision.
void Vemrix_BEX_PAS_1E(const TPolarComplexE& X, const TPolarComplexE& Y, TPolarComplexE& Z);
void Vemrix_BEX_PAS_1D(const TPolarComplexD& X, const TPolarComplexD& Y, TPolarComplexD& Z);
void Vemrix_BEX_PAS_1S(const TPolarComplexS& X, const TPolarComplexS& Y, TPolarComplexS& Z);
}
