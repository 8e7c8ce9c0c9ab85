// The RUV candidates written without assembly around the family's x87 conversion subroutines.
#include "candidates/PortableScheme.h"
#include "candidates/ruv/VemrixRUVUnit.h"

namespace {

// The subroutine of each precision under one name, so the schemes below are written once.
void PolarToRectX87(const TPolarComplexE& Input, TRectComplexE& Output) { PolarToRectX87E(Input, Output); }
void PolarToRectX87(const TPolarComplexD& Input, TRectComplexD& Output) { PolarToRectX87D(Input, Output); }
void PolarToRectX87(const TPolarComplexS& Input, TRectComplexS& Output) { PolarToRectX87S(Input, Output); }
void RectToPolarX87(const TRectComplexE& Input, TPolarComplexE& Output) { RectToPolarX87E(Input, Output); }
void RectToPolarX87(const TRectComplexD& Input, TPolarComplexD& Output) { RectToPolarX87D(Input, Output); }
void RectToPolarX87(const TRectComplexS& Input, TPolarComplexS& Output) { RectToPolarX87S(Input, Output); }

// X by the subroutine into a record of precision P, Y by FSINCOS; the products of Y and both
// sums held in P.
template <class TPolar, class TRect>
void SubroutineForXSinCosForY(const TPolar& X, const TPolar& Y, TPolar& Z)
{
  using P = TFieldOf<TPolar>;
  TRect T;
  PolarToRectX87(X, T);
  long double Sine, Cosine;
  X87SinCos(Y.Phase, Sine, Cosine);
  const long double YRe = X87Hold<P>(Cosine * Y.Amplitude);
  const long double YIm = X87Hold<P>(Sine * Y.Amplitude);
  const long double Re = X87Hold<P>(T.Re + YRe);
  const long double Im = X87Hold<P>(T.Im + YIm);
  StoreAmplitudeThenPhase(Re, Im, Z);
}

// X and Y by the subroutine into records of precision P, their sum held in P, and the
// subroutine back to polar form straight into Z.
template <class TPolar, class TRect>
void SubroutinesThroughout(const TPolar& X, const TPolar& Y, TPolar& Z)
{
  TRect A, B, C;
  PolarToRectX87(X, A);
  PolarToRectX87(Y, B);
  const long double ARe = A.Re, AIm = A.Im, BRe = B.Re, BIm = B.Im;
  X87Store(C.Re, ARe + BRe);
  X87Store(C.Im, AIm + BIm);
  RectToPolarX87(C, Z);
}

}  // namespace

extern "C" {

void Vemrix_RUV_IA32_1E(const TPolarComplexE& X, const TPolarComplexE& Y, TPolarComplexE& Z)
{
  SubroutineForXSinCosForY<TPolarComplexE, TRectComplexE>(X, Y, Z);
}
void Vemrix_RUV_IA32_1D(const TPolarComplexD& X, const TPolarComplexD& Y, TPolarComplexD& Z)
{
  SubroutineForXSinCosForY<TPolarComplexD, TRectComplexD>(X, Y, Z);
}
void Vemrix_RUV_IA32_1S(const TPolarComplexS& X, const TPolarComplexS& Y, TPolarComplexS& Z)
{
  SubroutineForXSinCosForY<TPolarComplexS, TRectComplexS>(X, Y, Z);
}
void Vemrix_RUV_IA32_2E(const TPolarComplexE& X, const TPolarComplexE& Y, TPolarComplexE& Z)
{
  SubroutinesThroughout<TPolarComplexE, TRectComplexE>(X, Y, Z);
}
void Vemrix_RUV_IA32_2D(const TPolarComplexD& X, const TPolarComplexD& Y, TPolarComplexD& Z)
{
  SubroutinesThroughout<TPolarComplexD, TRectComplexD>(X, Y, Z);
}
void Vemrix_RUV_IA32_2S(const TPolarComplexS& X, const TPolarComplexS& Y, TPolarComplexS& Z)
{
  SubroutinesThroughout<TPolarComplexS, TRectComplexS>(X, Y, Z);
}
}
