// The peers: the polar sum as a C++ user writes it with the standard library, in each
// precision its own std::complex type. They are measured and timed next to the candidates but
// belong to no selection list and no report file.
#pragma once

#include "accuracy/AccuracyRun.h"

// StdComplexPolarSumE, StdComplexPolarSumD, StdComplexPolarSumS: Z := (std::abs(S),
// std::arg(S)) for S = std::polar(X.Amplitude, X.Phase) + std::polar(Y...).
#define VEMRIX_STD_COMPLEX_PEER(Name, Field, Suffix)                                                         \
  extern "C" void StdComplexPolarSum##Suffix(const TPolarComplex##Suffix& X, const TPolarComplex##Suffix& Y, \
                                             TPolarComplex##Suffix& Z);
VEMRIX_PRECISIONS(VEMRIX_STD_COMPLEX_PEER)
#undef VEMRIX_STD_COMPLEX_PEER

// "std::complex<long double>", "std::complex<double>", "std::complex<float>", as a peer.
template <class P>
TAccuracySubject<P> StdComplexPeer();
