// The TOV family: one pure x87 sequence in the three precisions.
#pragma once

#include "numeric/ComplexDataTypesUnit.h"

extern "C" {
// Every intermediate in the register stack, Phase written before Amplitude; only the two
// stores into Z round to the routine's precision.
void Vemrix_TOV_IA32_1E(const TPolarComplexE& X, const TPolarComplexE& Y, TPolarComplexE& Z);
void Vemrix_TOV_IA32_1D(const TPolarComplexD& X, const TPolarComplexD& Y, TPolarComplexD& Z);
void Vemrix_TOV_IA32_1S(const TPolarComplexS& X, const TPolarComplexS& Y, TPolarComplexS& Z);
}
