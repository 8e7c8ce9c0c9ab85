// The MUN family: pure x87 sequences and one candidate without assembly.
#pragma once

#include "numeric/ComplexDataTypesUnit.h"

extern "C" {
// One FSINCOS per input, re and im accumulated at 80 bits; Phase written first.
void Vemrix_MUN_PAS_1E(const TPolarComplexE& X, const TPolarComplexE& Y, TPolarComplexE& Z);
void Vemrix_MUN_PAS_1D(const TPolarComplexD& X, const TPolarComplexD& Y, TPolarComplexD& Z);
void Vemrix_MUN_PAS_1S(const TPolarComplexS& X, const TPolarComplexS& Y, TPolarComplexS& Z);

// Pure x87 sequences, every intermediate in the register stack; only the two stores into Z
// round to the routine's precision.
// Extended only: Amplitude written first, no closing FWAIT.
void Vemrix_MUN_IA32_1E(const TPolarComplexE& X, const TPolarComplexE& Y, TPolarComplexE& Z);
// As Vemrix_MUN_IA32_1, but Phase written first and a closing FWAIT.
void Vemrix_MUN_IA32_2E(const TPolarComplexE& X, const TPolarComplexE& Y, TPolarComplexE& Z);
void Vemrix_MUN_IA32_2D(const TPolarComplexD& X, const TPolarComplexD& Y, TPolarComplexD& Z);
void Vemrix_MUN_IA32_2S(const TPolarComplexS& X, const TPolarComplexS& Y, TPolarComplexS& Z);
// Amplitude loaded before phase; the extended variant ends without FWAIT.
void Vemrix_MUN_IA32_3E(const TPolarComplexE& X, const TPolarComplexE& Y, TPolarComplexE& Z);
void Vemrix_MUN_IA32_3D(const TPolarComplexD& X, const TPolarComplexD& Y, TPolarComplexD& Z);
void Vemrix_MUN_IA32_3S(const TPolarComplexS& X, const TPolarComplexS& Y, TPolarComplexS& Z);
// Both FSINCOS first; the extended variant ends without FWAIT.
void Vemrix_MUN_IA32_4E(const TPolarComplexE& X, const TPolarComplexE& Y, TPolarComplexE& Z);
void Vemrix_MUN_IA32_4D(const TPolarComplexD& X, const TPolarComplexD& Y, TPolarComplexD& Z);
void Vemrix_MUN_IA32_4S(const TPolarComplexS& X, const TPolarComplexS& Y, TPolarComplexS& Z);
}
