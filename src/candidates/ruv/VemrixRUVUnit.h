// The RUV family: three candidates without assembly, two that call the family's x87
// conversion subroutines, and one pure x87 sequence (extended only).
#pragma once

#include "numeric/ComplexDataTypesUnit.h"

extern "C" {
// Rectangular method composed of the conversions of ComplexDataTypesUnit; the extended
// variant is also the validation's reference.
void Vemrix_RUV_Pas_1E(const TPolarComplexE& X, const TPolarComplexE& Y, TPolarComplexE& Z);
void Vemrix_RUV_Pas_1D(const TPolarComplexD& X, const TPolarComplexD& Y, TPolarComplexD& Z);
void Vemrix_RUV_Pas_1S(const TPolarComplexS& X, const TPolarComplexS& Y, TPolarComplexS& Z);
// Separate FCOS and FSIN per input, intermediates held in the routine's precision.
void Vemrix_RUV_Pas_2E(const TPolarComplexE& X, const TPolarComplexE& Y, TPolarComplexE& Z);
void Vemrix_RUV_Pas_2D(const TPolarComplexD& X, const TPolarComplexD& Y, TPolarComplexD& Z);
void Vemrix_RUV_Pas_2S(const TPolarComplexS& X, const TPolarComplexS& Y, TPolarComplexS& Z);
// One FSINCOS per input, intermediates held in the routine's precision.
void Vemrix_RUV_Pas_3E(const TPolarComplexE& X, const TPolarComplexE& Y, TPolarComplexE& Z);
void Vemrix_RUV_Pas_3D(const TPolarComplexD& X, const TPolarComplexD& Y, TPolarComplexD& Z);
void Vemrix_RUV_Pas_3S(const TPolarComplexS& X, const TPolarComplexS& Y, TPolarComplexS& Z);
}
