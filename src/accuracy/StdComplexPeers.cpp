/*
 * Adds two polar numbers through std::complex: both go to rectangular form, are summed there, and
 * the sum goes back to amplitude and phase. One template does the work, and a macro wraps it for
 * each precision in a C-linkage function and a peer record pointing to it.
 */
#include "accuracy/StdComplexPeers.h"

#include <complex>

namespace {

template <class P>
void StdComplexPolarSum(const TPolarOf<P>& X, const TPolarOf<P>& Y, TPolarOf<P>& Z)
{
  // Sum is complete before Z is written, so Z may be the same object as X or Y. Amplitudes 1 and 1
  // at phases 0 and π/2 give 1 + i, hence √2 and π/4.
  const std::complex<P> Sum = std::polar(X.Amplitude, X.Phase) + std::polar(Y.Amplitude, Y.Phase);
  Z.Amplitude = std::abs(Sum);
  Z.Phase = std::arg(Sum);
}

}  // namespace

#define VEMRIX_STD_COMPLEX_PEER(Name, Field, Suffix)                                                         \
  extern "C" void StdComplexPolarSum##Suffix(const TPolarComplex##Suffix& X, const TPolarComplex##Suffix& Y, \
                                             TPolarComplex##Suffix& Z)                                       \
  {                                                                                                          \
    StdComplexPolarSum<Field>(X, Y, Z);                                                                      \
  }                                                                                                          \
  template <>                                                                                                \
  TAccuracySubject<Field> StdComplexPeer<Field>()                                                            \
  {                                                                                                          \
    return {"std::complex<" #Field ">", StdComplexPolarSum##Suffix, true};                                   \
  }
VEMRIX_PRECISIONS(VEMRIX_STD_COMPLEX_PEER)
#undef VEMRIX_STD_COMPLEX_PEER
