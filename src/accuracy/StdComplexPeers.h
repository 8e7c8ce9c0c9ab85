// The peers: the polar sum as a C++ user writes it with the standard library, in each
// precision its own std::complex type. They are measured and timed next to the candidates but
// belong to no selection list and no report file.
#pragma once

#include "accuracy/AccuracyRun.h"

extern "C" {
// Z := (std::abs(S), std::arg(S)) for S = std::polar(X.Amplitude, X.Phase) + std::polar(Y...).
void StdComplexPolarSumE(const TPolarComplexE& X, const TPolarComplexE& Y, TPolarComplexE& Z);
void StdComplexPolarSumD(const TPolarComplexD& X, const TPolarComplexD& Y, TPolarComplexD& Z);
void StdComplexPolarSumS(const TPolarComplexS& X, const TPolarComplexS& Y, TPolarComplexS& Z);
}

// "std::complex<long double>", "std::complex<double>", "std::complex<float>", as a peer.
template <class P>
TAccuracySubject<P> StdComplexPeer();
