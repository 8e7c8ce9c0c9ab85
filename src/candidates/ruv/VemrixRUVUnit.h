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

// X by PolarToRectX87, Y by FSINCOS, the rest without assembly; intermediates held in the
// routine's precision.
void Vemrix_RUV_IA32_1E(const TPolarComplexE& X, const TPolarComplexE& Y, TPolarComplexE& Z);
void Vemrix_RUV_IA32_1D(const TPolarComplexD& X, const TPolarComplexD& Y, TPolarComplexD& Z);
void Vemrix_RUV_IA32_1S(const TPolarComplexS& X, const TPolarComplexS& Y, TPolarComplexS& Z);
// X and Y by PolarToRectX87, their sum held in the routine's precision, back by RectToPolarX87.
// The extended and double variants return with the x87 stack top one lower, as their
// RectToPolarX87 does.
void Vemrix_RUV_IA32_2E(const TPolarComplexE& X, const TPolarComplexE& Y, TPolarComplexE& Z);
void Vemrix_RUV_IA32_2D(const TPolarComplexD& X, const TPolarComplexD& Y, TPolarComplexD& Z);
void Vemrix_RUV_IA32_2S(const TPolarComplexS& X, const TPolarComplexS& Y, TPolarComplexS& Z);
// Extended only: one x87 sequence with every intermediate in the register stack.
void Vemrix_RUV_IA32_3E(const TPolarComplexE& X, const TPolarComplexE& Y, TPolarComplexE& Z);

// The x87 conversion subroutines: input record at RDI, output record at RSI. PolarToRectX87
// ends with FWAIT and an empty stack. RectToPolarX87 ends with its last store and no FWAIT;
// the extended and double variants leave every register tagged empty and the stack top one
// lower than on entry.
void PolarToRectX87E(const TPolarComplexE& Input, TRectComplexE& Output);
void PolarToRectX87D(const TPolarComplexD& Input, TRectComplexD& Output);
void PolarToRectX87S(const TPolarComplexS& Input, TRectComplexS& Output);
void RectToPolarX87E(const TRectComplexE& Input, TPolarComplexE& Output);
void RectToPolarX87D(const TRectComplexD& Input, TPolarComplexD& Output);
void RectToPolarX87S(const TRectComplexS& Input, TPolarComplexS& Output);
}
