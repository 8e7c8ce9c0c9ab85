// The polar and rectangular complex records of the three precisions, the candidate procedure
// types, and the conversions the reference candidate is built from.
#pragma once

#include <cstddef>

// long double is the 80-bit x87 extended type: 10 bytes of value in a 16-byte slot, so a
// record of two of them has its second field at +16 and occupies 32 bytes, the layout the
// x87 candidates and the benchmark arrays rely on.
struct TPolarComplexE {
  long double Amplitude;
  long double Phase;
};
struct TRectComplexE {
  long double Re;
  long double Im;
};
struct TPolarComplexD {
  double Amplitude;
  double Phase;
};
struct TRectComplexD {
  double Re;
  double Im;
};
struct TPolarComplexS {
  float Amplitude;
  float Phase;
};
struct TRectComplexS {
  float Re;
  float Im;
};

static_assert(sizeof(long double) == 16 && alignof(long double) == 16);
static_assert(sizeof(TPolarComplexE) == 32 && offsetof(TPolarComplexE, Phase) == 16);
static_assert(sizeof(TRectComplexE) == 32 && offsetof(TRectComplexE, Im) == 16);
static_assert(sizeof(TPolarComplexD) == 16 && offsetof(TPolarComplexD, Phase) == 8);
static_assert(sizeof(TRectComplexD) == 16 && offsetof(TRectComplexD, Im) == 8);
static_assert(sizeof(TPolarComplexS) == 8 && offsetof(TPolarComplexS, Phase) == 4);
static_assert(sizeof(TRectComplexS) == 8 && offsetof(TRectComplexS, Im) == 4);

// Z := polar form of X + Y. Under the x86-64 System V convention X arrives in RDI, Y in RSI
// and Z in RDX; the x87 stack is empty on entry and empty (or all registers tagged empty) on
// return.
extern "C" {
using TVemrixFuncE = void (*)(const TPolarComplexE& X, const TPolarComplexE& Y, TPolarComplexE& Z);
using TVemrixFuncD = void (*)(const TPolarComplexD& X, const TPolarComplexD& Y, TPolarComplexD& Z);
using TVemrixFuncS = void (*)(const TPolarComplexS& X, const TPolarComplexS& Y, TPolarComplexS& Z);
}

// Computed in the x87 unit under the control word in force; a result is rounded to its
// field's type only when it is stored.
void RectToPolarE(const TRectComplexE& Rect, TPolarComplexE& Polar);
void RectToPolarD(const TRectComplexD& Rect, TPolarComplexD& Polar);
void RectToPolarS(const TRectComplexS& Rect, TPolarComplexS& Polar);
void PolarToRectE(const TPolarComplexE& Polar, TRectComplexE& Rect);
void PolarToRectD(const TPolarComplexD& Polar, TRectComplexD& Rect);
void PolarToRectS(const TPolarComplexS& Polar, TRectComplexS& Rect);
void RectAddE(const TRectComplexE& A, const TRectComplexE& B, TRectComplexE& C);
void RectAddD(const TRectComplexD& A, const TRectComplexD& B, TRectComplexD& C);
void RectAddS(const TRectComplexS& A, const TRectComplexS& B, TRectComplexS& C);
