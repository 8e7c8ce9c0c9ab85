// The MUN family: pure x87 sequences and one candidate without assembly.
#pragma once

#include "numeric/ComplexDataTypesUnit.h"

extern "C" {
// One FSINCOS per input, re and im accumulated at 80 bits; Phase written first.
void Vemrix_MUN_PAS_1E(const TPolarComplexE& X, const TPolarComplexE& Y, TPolarComplexE& Z);
void Vemrix_MUN_PAS_1D(const TPolarComplexD& X, const TPolarComplexD& Y, TPolarComplexD& Z);
void Vemrix_MUN_PAS_1S(const TPolarComplexS& X, const TPolarComplexS& Y, TPolarComplexS& Z);
}
