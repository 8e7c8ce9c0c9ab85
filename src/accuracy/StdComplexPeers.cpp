#include "accuracy/StdComplexPeers.h"

#include <complex>

namespace {

template <class P>
void StdComplexPolarSum(const TPolarOf<P>& X, const TPolarOf<P>& Y, TPolarOf<P>& Z)
{
  const std::complex<P> Sum = std::polar(X.Amplitude, X.Phase) + std::polar(Y.Amplitude, Y.Phase);
  Z.Amplitude = std::abs(Sum);
  Z.Phase = std::arg(Sum);
}

}  // namespace

extern "C" {
void StdComplexPolarSumE(const TPolarComplexE& X, const TPolarComplexE& Y, TPolarComplexE& Z)
{
  StdComplexPolarSum<long double>(X, Y, Z);
}
void StdComplexPolarSumD(const TPolarComplexD& X, const TPolarComplexD& Y, TPolarComplexD& Z)
{
  StdComplexPolarSum<double>(X, Y, Z);
}
void StdComplexPolarSumS(const TPolarComplexS& X, const TPolarComplexS& Y, TPolarComplexS& Z)
{
  StdComplexPolarSum<float>(X, Y, Z);
}
}

template <>
TAccuracySubject<long double> StdComplexPeer<long double>()
{
  return {"std::complex<long double>", StdComplexPolarSumE, true};
}
template <>
TAccuracySubject<double> StdComplexPeer<double>()
{
  return {"std::complex<double>", StdComplexPolarSumD, true};
}
template <>
TAccuracySubject<float> StdComplexPeer<float>()
{
  return {"std::complex<float>", StdComplexPolarSumS, true};
}
