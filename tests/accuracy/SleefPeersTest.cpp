#include "accuracy/SleefPeers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "X87TestSupport.h"
#include "accuracy/UlpError.h"

namespace {

constexpr std::uint64_t Seed = 7;

// What SLEEF documents as the largest error of each function the peer calls, in ULPs.
struct TDocumentedBounds {
  long double SinCos, Atan2, Hypot;
};

TDocumentedBounds DocumentedBounds(const std::string& Name)
{
  if (Name.ends_with("_u10")) return {1.0L, 1.0L, 0.5001L};  // sincos_u10, atan2_u10, hypot_u05
  if (Name.ends_with("_u35")) return {3.5L, 3.5L, 3.5L};
  ADD_FAILURE() << "no documented bounds for " << Name;
  return {0, 0, 0};
}

// The ULP of P at V, as ErrorInUlps counts it: 2^(e - p) for 2^(e-1) ≤ |V| < 2^e.
template <class P>
long double UlpAt(long double V)
{
  return std::ldexp(1.0L, std::ilogb(V) + 1 - SignificandBits<P>);
}

// How far the peer's fields may lie from the exact sum when each SLEEF function keeps to its
// documented bound and every other operation rounds once in P: the sines and cosines are off
// by their bound, the products and sums add a rounding each, so Re and Im are off by at most
// D = γ·|(aX|cX| + aY|cY|, aX|sX| + aY|sY|)|; the amplitude then by D plus hypot's error, the
// phase by the angle D can turn the sum (asin D/|Z|) plus atan2's error. In ULPs of the exact
// fields; no phase bound (negative) where D could carry the sum across the negative axis or
// near the origin.
template <class P>
std::pair<long double, long double> BoundsInUlps(const TDocumentedBounds& Bounds, const TAccuracyCase<P>& Case)
{
  const long double U = std::ldexp(1.0L, -SignificandBits<P>);
  const long double Eta = 2 * U * Bounds.SinCos + U + 2 * U * Bounds.SinCos * U;
  const long double Gamma = Eta * (1 + U) + U;
  const auto& X = Case.Input.X;
  const auto& Y = Case.Input.Y;
  const long double ReTerms = X.Amplitude * std::fabs(std::cos(static_cast<long double>(X.Phase))) +
                              Y.Amplitude * std::fabs(std::cos(static_cast<long double>(Y.Phase)));
  const long double ImTerms = X.Amplitude * std::fabs(std::sin(static_cast<long double>(X.Phase))) +
                              Y.Amplitude * std::fabs(std::sin(static_cast<long double>(Y.Phase)));
  const long double D = Gamma * std::hypot(ReTerms, ImTerms) * (1 + 1e-6L);
  const long double Amplitude = mpfr_get_ld(Case.Reference.Mpfr().Amplitude.get(), MPFR_RNDN);
  const long double Phase = mpfr_get_ld(Case.Reference.Mpfr().Phase.get(), MPFR_RNDN);
  const long double AmplitudeBound = (D + 2 * U * Bounds.Hypot * (Amplitude + D)) / UlpAt<P>(Amplitude);
  const bool NearNegativeAxis = std::cos(Phase) < 0 && std::fabs(Amplitude * std::sin(Phase)) <= D;
  if (2 * D >= Amplitude || NearNegativeAxis || Phase == 0) return {AmplitudeBound, -1};
  const long double Turn = std::asin(D / Amplitude);
  return {AmplitudeBound, (Turn + 2 * U * Bounds.Atan2 * (std::fabs(Phase) + Turn)) / UlpAt<P>(Phase)};
}

template <class P>
class SleefPeersTest : public TStartStateTest {
};
using TSleefPrecisions = testing::Types<double, float>;
TYPED_TEST_SUITE(SleefPeersTest, TSleefPrecisions);

TYPED_TEST(SleefPeersTest, AgreeWithMpfrWithinTheDocumentedBoundsOnTheCircle)
{
  using P = TypeParam;
  const auto Cases = PrepareAccuracyCases<P>(TInputSet::Circle, 3000, Seed);
  ASSERT_EQ(SleefPeers<P>().size(), 4u);
  for (const TSleefPeer<P>& Peer : SleefPeers<P>()) {
    SCOPED_TRACE(Peer.Subject.Name);
    EXPECT_TRUE(Peer.Subject.Peer);
    const TDocumentedBounds Bounds = DocumentedBounds(Peer.Subject.Name);
    std::size_t PhasesBounded = 0;
    for (const TAccuracyCase<P>& Case : Cases) {
      const TAccuracyRow Row = MeasureAccuracy<P>(Peer.Subject, TInputSet::Circle, std::span(&Case, 1));
      ASSERT_EQ(Row.Faults, 0u);
      const auto [AmplitudeBound, PhaseBound] = BoundsInUlps<P>(Bounds, Case);
      // A cancelled sum's errors are kept apart from the headline figures, so both are read.
      const double Amplitude = Case.Cancellation ? Row.CancellationMax : Row.AmplitudeMax;
      const double Phase = Case.Cancellation ? Row.CancellationMax : Row.PhaseMax;
      const auto& In = Case.Input;
      EXPECT_LE(Amplitude, AmplitudeBound)
          << In.X.Amplitude << " " << In.X.Phase << " " << In.Y.Amplitude << " " << In.Y.Phase;
      if (PhaseBound < 0 || Case.Cancellation) continue;
      ++PhasesBounded;
      EXPECT_LE(Phase, PhaseBound) << In.X.Amplitude << " " << In.X.Phase << " " << In.Y.Amplitude << " " << In.Y.Phase;
    }
    EXPECT_GT(PhasesBounded, 2900u);
  }
}

// Across records the vectorised peers must keep each pair in its own lane, in order, and
// leave the records past the count alone, whatever the count's remainder by the lanes.
TYPED_TEST(SleefPeersTest, VectorisedOverArraysGiveEachRecordItsOwnSum)
{
  using P = TypeParam;
  const auto Inputs = GenerateInputs<P>(TInputSet::Circle, 9, Seed);
  for (const TSleefPeer<P>& Peer : SleefPeers<P>()) {
    if (Peer.Pass == nullptr) continue;
    for (int Count = 1; Count <= 9; ++Count) {
      std::vector<TPolarOf<P>> X, Y, Z(10, TPolarOf<P>{-1, -1});
      for (const TInputPair<P>& Pair : Inputs) X.push_back(Pair.X), Y.push_back(Pair.Y);
      Peer.Pass(reinterpret_cast<const std::byte*>(X.data()), reinterpret_cast<const std::byte*>(Y.data()),
                reinterpret_cast<std::byte*>(Z.data()), Count);
      for (int I = 0; I < 10; ++I) {
        TPolarOf<P> Expected = {-1, -1};
        if (I < Count) Peer.Subject.Func(X[I], Y[I], Expected);
        EXPECT_EQ(std::memcmp(&Z[I], &Expected, sizeof Expected), 0)
            << Peer.Subject.Name << " count " << Count << " record " << I;
      }
    }
  }
}

}  // namespace
