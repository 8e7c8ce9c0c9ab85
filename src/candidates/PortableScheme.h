// The candidates written without assembly share one scheme (rectangular form of X and Y,
// their sum, back to polar form) and differ in how they obtain sine and cosine and in which
// intermediates they hold in the candidate's precision P. Each is written once here for the
// three precisions; the family units instantiate them.
//
// The schemes built on X87SinCos read each input field where they first use it rather than
// copying all four up front: X87SinCos needs the register stack free below its operand, and
// copies held there would be spilled to memory and back on every call. Every field is still
// read before Z is written, so Z may be X or Y.
#pragma once

#include "numeric/Precision.h"
#include "numeric/X87.h"

// Z.Amplitude := √(re² + im²) from the 80-bit sum, then Z.Phase := atan2(im, re).
template <class TPolar>
inline void StoreAmplitudeThenPhase(long double Re, long double Im, TPolar& Z)
{
  X87Store(Z.Amplitude, X87Sqrt(Re * Re + Im * Im));
  X87Store(Z.Phase, X87Atan2(Im, Re));
}

// Cosine and sine by separate FCOS and FSIN, in the order cos X, sin X, cos Y, sin Y; every
// product and sum held in P.
template <class TPolar>
void PortableSeparateSinCos(const TPolar& X, const TPolar& Y, TPolar& Z)
{
  using P = TFieldOf<TPolar>;
  const long double XA = X.Amplitude, XP = X.Phase, YA = Y.Amplitude, YP = Y.Phase;
  const long double XRe = X87Hold<P>(X87Cos(XP) * XA);
  const long double XIm = X87Hold<P>(X87Sin(XP) * XA);
  const long double YRe = X87Hold<P>(X87Cos(YP) * YA);
  const long double YIm = X87Hold<P>(X87Sin(YP) * YA);
  const long double Re = X87Hold<P>(XRe + YRe);
  const long double Im = X87Hold<P>(XIm + YIm);
  StoreAmplitudeThenPhase(Re, Im, Z);
}

// One FSINCOS per input, X first, each input converted right after its FSINCOS; every
// product and sum held in P.
template <class TPolar>
void PortableSinCosPerInput(const TPolar& X, const TPolar& Y, TPolar& Z)
{
  using P = TFieldOf<TPolar>;
  long double Sine, Cosine;
  X87SinCos(X.Phase, Sine, Cosine);
  const long double XRe = X87Hold<P>(Cosine * X.Amplitude);
  const long double XIm = X87Hold<P>(Sine * X.Amplitude);
  X87SinCos(Y.Phase, Sine, Cosine);
  const long double YRe = X87Hold<P>(Cosine * Y.Amplitude);
  const long double YIm = X87Hold<P>(Sine * Y.Amplitude);
  const long double Re = X87Hold<P>(XRe + YRe);
  const long double Im = X87Hold<P>(XIm + YIm);
  StoreAmplitudeThenPhase(Re, Im, Z);
}

// One FSINCOS per input, X first, accumulating re and im at 80 bits; the Phase is written
// before the Amplitude, and only these two results are rounded to P.
template <class TPolar>
void PortableAccumulateAt80Bits(const TPolar& X, const TPolar& Y, TPolar& Z)
{
  long double Sine, Cosine;
  X87SinCos(X.Phase, Sine, Cosine);
  long double Re = X87Hold<long double>(Cosine * X.Amplitude);
  long double Im = X87Hold<long double>(Sine * X.Amplitude);
  X87SinCos(Y.Phase, Sine, Cosine);
  Re = X87Hold<long double>(Cosine * Y.Amplitude + Re);
  Im = X87Hold<long double>(Sine * Y.Amplitude + Im);
  X87Store(Z.Phase, X87Atan2(Im, Re));
  X87Store(Z.Amplitude, X87Sqrt(Re * Re + Im * Im));
}

// Both FSINCOS first (X, then Y), their four 80-bit results held, then the four products,
// each held in P, in the order xRe, xIm, yRe, yIm; the sums held in P.
template <class TPolar>
void PortableBothSinCosFirst(const TPolar& X, const TPolar& Y, TPolar& Z)
{
  using P = TFieldOf<TPolar>;
  long double SineX, CosineX, SineY, CosineY;
  X87SinCos(X.Phase, SineX, CosineX);
  X87SinCos(Y.Phase, SineY, CosineY);
  const long double XRe = X87Hold<P>(CosineX * X.Amplitude);
  const long double XIm = X87Hold<P>(SineX * X.Amplitude);
  const long double YRe = X87Hold<P>(CosineY * Y.Amplitude);
  const long double YIm = X87Hold<P>(SineY * Y.Amplitude);
  const long double Re = X87Hold<P>(XRe + YRe);
  const long double Im = X87Hold<P>(XIm + YIm);
  StoreAmplitudeThenPhase(Re, Im, Z);
}
