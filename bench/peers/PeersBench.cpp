// The peers beside the candidates and the floor, per call on the benchmark data, each
// precision on the data set whose records lie at their natural alignment (data set 1 for
// extended, data set 2 for double and single), as a user's arrays would: std::complex and
// SLEEF's scalar peers through the timing kernel's loop like the candidates, SLEEF's
// vectorised peers over the records in lanes.
#include "BenchSupport.h"
#include "accuracy/SleefPeers.h"
#include "accuracy/StdComplexPeers.h"

namespace {

template <class P>
bool RegisterPrecision()
{
  const int DataSet = PrecisionOf<P> == TPrecision::Extended ? 1 : 2;
  if (!RegisterCandidatesAndFloors<P>(DataSet)) return false;
  const TAccuracySubject<P> StdComplex = StdComplexPeer<P>();
  RegisterThroughKernel<P>(TBenchKind::Peer, DataSet, StdComplex.Name, StdComplex.Func);
  for (const TSleefPeer<P>& Peer : SleefPeers<P>()) {
    if (Peer.Pass != nullptr) RegisterPass<P>(TBenchKind::Peer, DataSet, Peer.Subject.Name, Peer.Pass);
    else RegisterThroughKernel<P>(TBenchKind::Peer, DataSet, Peer.Subject.Name, Peer.Subject.Func);
  }
  return true;
}

bool RegisterPeerBenchmarks()
{
  return RegisterPrecision<long double>() && RegisterPrecision<double>() && RegisterPrecision<float>();
}

}  // namespace

int main(int argc, char** argv) { return RunBenchProgram(argc, argv, RegisterPeerBenchmarks); }
