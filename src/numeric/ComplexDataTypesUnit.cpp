#include "numeric/ComplexDataTypesUnit.h"

#include "numeric/X87.h"

namespace {

// Re² + Im² at 80 bits, square root by FSQRT, then atan2(Im, Re) by FPATAN; Amplitude is
// stored before Phase. The extended variant squares two register copies of each field, the
// narrower ones multiply the loaded field by the same memory operand: both are one exact
// load and one multiplication of identical operands.
template <class TRect, class TPolar>
void RectToPolar(const TRect& Rect, TPolar& Polar)
{
  const long double Re = Rect.Re, Im = Rect.Im;
  X87Store(Polar.Amplitude, X87Sqrt(Re * Re + Im * Im));
  X87Store(Polar.Phase, X87Atan2(Im, Re));
}

// Re := cos(Phase) × Amplitude by FCOS, stored before Im := sin(Phase) × Amplitude by a
// separate FSIN.
template <class TPolar, class TRect>
void PolarToRect(const TPolar& Polar, TRect& Rect)
{
  const long double Amplitude = Polar.Amplitude, Phase = Polar.Phase;
  X87Store(Rect.Re, X87Cos(Phase) * Amplitude);
  X87Store(Rect.Im, X87Sin(Phase) * Amplitude);
}

template <class TRect>
void RectAdd(const TRect& A, const TRect& B, TRect& C)
{
  const long double ARe = A.Re, AIm = A.Im, BRe = B.Re, BIm = B.Im;
  X87Store(C.Re, ARe + BRe);
  X87Store(C.Im, AIm + BIm);
}

}  // namespace

void RectToPolarE(const TRectComplexE& Rect, TPolarComplexE& Polar) { RectToPolar(Rect, Polar); }
void RectToPolarD(const TRectComplexD& Rect, TPolarComplexD& Polar) { RectToPolar(Rect, Polar); }
void RectToPolarS(const TRectComplexS& Rect, TPolarComplexS& Polar) { RectToPolar(Rect, Polar); }
void PolarToRectE(const TPolarComplexE& Polar, TRectComplexE& Rect) { PolarToRect(Polar, Rect); }
void PolarToRectD(const TPolarComplexD& Polar, TRectComplexD& Rect) { PolarToRect(Polar, Rect); }
void PolarToRectS(const TPolarComplexS& Polar, TRectComplexS& Rect) { PolarToRect(Polar, Rect); }
void RectAddE(const TRectComplexE& A, const TRectComplexE& B, TRectComplexE& C) { RectAdd(A, B, C); }
void RectAddD(const TRectComplexD& A, const TRectComplexD& B, TRectComplexD& C) { RectAdd(A, B, C); }
void RectAddS(const TRectComplexS& A, const TRectComplexS& B, TRectComplexS& C) { RectAdd(A, B, C); }
