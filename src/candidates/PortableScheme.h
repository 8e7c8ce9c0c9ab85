// The candidates written without assembly share one scheme (rectangular form of X and Y,
// their sum, back to polar form) and differ in how they obtain sine and cosine and in which
// intermediates they hold in the candidate's precision P. Each is written once here for the
// three precisions; the family units instantiate them.
#pragma once

#include "numeric/ComplexDataTypesUnit.h"
#include "numeric/X87.h"

// P is the field type of TPolar: long double, double or float.
template <class TPolar>
using TFieldOf = decltype(TPolar::Amplitude);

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
  const long double XA = X.Amplitude, XP = X.Phase, YA = Y.Amplitude, YP = Y.Phase;
  long double Sine, Cosine;
  X87SinCos(XP, Sine, Cosine);
  const long double XRe = X87Hold<P>(Cosine * XA);
  const long double XIm = X87Hold<P>(Sine * XA);
  X87SinCos(YP, Sine, Cosine);
  const long double YRe = X87Hold<P>(Cosine * YA);
  const long double YIm = X87Hold<P>(Sine * YA);
  const long double Re = X87Hold<P>(XRe + YRe);
  const long double Im = X87Hold<P>(XIm + YIm);
  StoreAmplitudeThenPhase(Re, Im, Z);
}

// One FSINCOS per input, X first, accumulating re and im at 80 bits; the Phase is written
// before the Amplitude, and only these two results are rounded to P.
template <class TPolar>
void PortableAccumulateAt80Bits(const TPolar& X, const TPolar& Y, TPolar& Z)
{
  const long double XA = X.Amplitude, XP = X.Phase, YA = Y.Amplitude, YP = Y.Phase;
  long double Sine, Cosine;
  X87SinCos(XP, Sine, Cosine);
  long double Re = X87Hold<long double>(Cosine * XA);
  long double Im = X87Hold<long double>(Sine * XA);
  X87SinCos(YP, Sine, Cosine);
  Re = X87Hold<long double>(Cosine * YA + Re);
  Im = X87Hold<long double>(Sine * YA + Im);
  X87Store(Z.Phase, X87Atan2(Im, Re));
  X87Store(Z.Amplitude, X87Sqrt(Re * Re + Im * Im));
}

// Both FSINCOS first (X, then Y), their four 80-bit results held, then the four products,
// each held in P, in the order xRe, xIm, yRe, yIm; the sums held in P.
template <class TPolar>
void PortableBothSinCosFirst(const TPolar& X, const TPolar& Y, TPolar& Z)
{
  using P = TFieldOf<TPolar>;
  const long double XA = X.Amplitude, XP = X.Phase, YA = Y.Amplitude, YP = Y.Phase;
  long double SineX, CosineX, SineY, CosineY;
  X87SinCos(XP, SineX, CosineX);
  X87SinCos(YP, SineY, CosineY);
  const long double XRe = X87Hold<P>(CosineX * XA);
  const long double XIm = X87Hold<P>(SineX * XA);
  const long double YRe = X87Hold<P>(CosineY * YA);
  const long double YIm = X87Hold<P>(SineY * YA);
  const long double Re = X87Hold<P>(XRe + YRe);
  const long double Im = X87Hold<P>(XIm + YIm);
  StoreAmplitudeThenPhase(Re, Im, Z);
}
