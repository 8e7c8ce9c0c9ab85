/*
 * Implements the family's three candidates without assembly, each in extended, double and single
 * precision. The first converts both inputs to rectangular records, adds them and converts the sum
 * back; the other two hand the whole addition to shared schemes, which differ in how they get sine
 * and cosine.
 */
#include "candidates/PortableScheme.h"
#include "candidates/ruv/VemrixRUVUnit.h"

extern "C" {

void Vemrix_RUV_Pas_1E(const TPolarComplexE& X, const TPolarComplexE& Y, TPolarComplexE& Z)
{
  TRectComplexE A, B, C;
  PolarToRectE(X, A);
  // X and Y have both been read before the last call writes Z, so Z may be the same record as
  // either input.
  PolarToRectE(Y, B);
  RectAddE(A, B, C);
  RectToPolarE(C, Z);
}

void Vemrix_RUV_Pas_1D(const TPolarComplexD& X, const TPolarComplexD& Y, TPolarComplexD& Z)
{
  TRectComplexD A, B, C;
  PolarToRectD(X, A);
  PolarToRectD(Y, B);
  RectAddD(A, B, C);
  RectToPolarD(C, Z);
}

void Vemrix_RUV_Pas_1S(const TPolarComplexS& X, const TPolarComplexS& Y, TPolarComplexS& Z)
{
  TRectComplexS A, B, C;
  PolarToRectS(X, A);
  PolarToRectS(Y, B);
  RectAddS(A, B, C);
  RectToPolarS(C, Z);
}

void Vemrix_RUV_Pas_2E(const TPolarComplexE& X, const TPolarComplexE& Y, TPolarComplexE& Z)
{
  PortableSeparateSinCos(X, Y, Z);
}
void Vemrix_RUV_Pas_2D(const TPolarComplexD& X, const TPolarComplexD& Y, TPolarComplexD& Z)
{
  PortableSeparateSinCos(X, Y, Z);
}
void Vemrix_RUV_Pas_2S(const TPolarComplexS& X, const TPolarComplexS& Y, TPolarComplexS& Z)
{
  PortableSeparateSinCos(X, Y, Z);
}
void Vemrix_RUV_Pas_3E(const TPolarComplexE& X, const TPolarComplexE& Y, TPolarComplexE& Z)
{
  PortableSinCosPerInput(X, Y, Z);
}
void Vemrix_RUV_Pas_3D(const TPolarComplexD& X, const TPolarComplexD& Y, TPolarComplexD& Z)
{
  PortableSinCosPerInput(X, Y, Z);
}
void Vemrix_RUV_Pas_3S(const TPolarComplexS& X, const TPolarComplexS& Y, TPolarComplexS& Z)
{
  PortableSinCosPerInput(X, Y, Z);
}
}
