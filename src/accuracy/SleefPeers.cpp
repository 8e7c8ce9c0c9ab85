#include "accuracy/SleefPeers.h"

#include <sleef.h>

#include <cstring>

namespace {

// One set of SLEEF's functions on a scalar or a vector type. Wrapped in a struct's functions
// because the library's function attributes do not survive as template arguments.
#define VEMRIX_SLEEF_SET(Set, Vector, SinCosFunc, Atan2Func, HypotFunc) \
  struct Set {                                                          \
    using TVector = Vector;                                             \
    static auto SinCos(Vector V) { return SinCosFunc(V); }              \
    static Vector Atan2(Vector Y, Vector X) { return Atan2Func(Y, X); } \
    static Vector Hypot(Vector X, Vector Y) { return HypotFunc(X, Y); } \
  };
VEMRIX_SLEEF_SET(TDU10, double, Sleef_sincos_u10, Sleef_atan2_u10, Sleef_hypot_u05)
VEMRIX_SLEEF_SET(TDU35, double, Sleef_sincos_u35, Sleef_atan2_u35, Sleef_hypot_u35)
VEMRIX_SLEEF_SET(TFU10, float, Sleef_sincosf_u10, Sleef_atan2f_u10, Sleef_hypotf_u05)
VEMRIX_SLEEF_SET(TFU35, float, Sleef_sincosf_u35, Sleef_atan2f_u35, Sleef_hypotf_u35)
VEMRIX_SLEEF_SET(TD2U10, __m128d, Sleef_sincosd2_u10, Sleef_atan2d2_u10, Sleef_hypotd2_u05)
VEMRIX_SLEEF_SET(TD2U35, __m128d, Sleef_sincosd2_u35, Sleef_atan2d2_u35, Sleef_hypotd2_u35)
VEMRIX_SLEEF_SET(TF4U10, __m128, Sleef_sincosf4_u10, Sleef_atan2f4_u10, Sleef_hypotf4_u05)
VEMRIX_SLEEF_SET(TF4U35, __m128, Sleef_sincosf4_u35, Sleef_atan2f4_u35, Sleef_hypotf4_u35)
#undef VEMRIX_SLEEF_SET

template <class P, class TSet>
void ScalarPolarSum(const TPolarOf<P>& X, const TPolarOf<P>& Y, TPolarOf<P>& Z)
{
  const auto SX = TSet::SinCos(X.Phase), SY = TSet::SinCos(Y.Phase);  // .x the sine, .y the cosine
  const P Re = X.Amplitude * SX.y + Y.Amplitude * SY.y;
  const P Im = X.Amplitude * SX.x + Y.Amplitude * SY.x;
  Z.Amplitude = TSet::Hypot(Re, Im);
  Z.Phase = TSet::Atan2(Im, Re);
}

// Lanes of TVector go through the sums side by side. The fields are gathered from the records
// and scattered back one by one, as with records of two fields there is nothing wider to load;
// a last, partial group fills its spare lanes with its last record, so that every lane
// computes on values of the data.

template <class P, class TSet>
void VectorPolarSums(const std::byte* X, const std::byte* Y, std::byte* Z, int Count)
{
  using TVector = typename TSet::TVector;
  constexpr int Lanes = sizeof(TVector) / sizeof(P);
  constexpr std::size_t Stride = sizeof(TPolarOf<P>), PhaseOffset = offsetof(TPolarOf<P>, Phase);
  for (int First = 0; First < Count; First += Lanes) {
    P Fields[4][Lanes];  // X amplitudes, X phases, Y amplitudes, Y phases
    for (int Lane = 0; Lane < Lanes; ++Lane) {
      const std::size_t Offset = (First + Lane < Count ? First + Lane : Count - 1) * Stride;
      std::memcpy(&Fields[0][Lane], X + Offset, sizeof(P));
      std::memcpy(&Fields[1][Lane], X + Offset + PhaseOffset, sizeof(P));
      std::memcpy(&Fields[2][Lane], Y + Offset, sizeof(P));
      std::memcpy(&Fields[3][Lane], Y + Offset + PhaseOffset, sizeof(P));
    }
    TVector XA, XP, YA, YP;
    std::memcpy(&XA, Fields[0], sizeof(TVector));
    std::memcpy(&XP, Fields[1], sizeof(TVector));
    std::memcpy(&YA, Fields[2], sizeof(TVector));
    std::memcpy(&YP, Fields[3], sizeof(TVector));
    const auto SX = TSet::SinCos(XP), SY = TSet::SinCos(YP);
    const TVector Re = XA * SX.y + YA * SY.y;
    const TVector Im = XA * SX.x + YA * SY.x;
    P Amplitudes[Lanes], Phases[Lanes];
    const TVector Amplitude = TSet::Hypot(Re, Im), Phase = TSet::Atan2(Im, Re);
    std::memcpy(Amplitudes, &Amplitude, sizeof(TVector));
    std::memcpy(Phases, &Phase, sizeof(TVector));
    for (int Lane = 0; Lane < Lanes && First + Lane < Count; ++Lane) {
      std::memcpy(Z + (First + Lane) * Stride, &Amplitudes[Lane], sizeof(P));
      std::memcpy(Z + (First + Lane) * Stride + PhaseOffset, &Phases[Lane], sizeof(P));
    }
  }
}

template <class P, TSleefPass Pass>
void OneLane(const TPolarOf<P>& X, const TPolarOf<P>& Y, TPolarOf<P>& Z)
{
  Pass(reinterpret_cast<const std::byte*>(&X), reinterpret_cast<const std::byte*>(&Y), reinterpret_cast<std::byte*>(&Z),
       1);
}

template <class P, TSleefPass Pass>
TSleefPeer<P> VectorPeer(const char* Name)
{
  return {{Name, OneLane<P, Pass>, true}, Pass};
}

const TSleefPeer<double> DoublePeers[] = {{{"SLEEF_u10", ScalarPolarSum<double, TDU10>, true}, nullptr},
                                          {{"SLEEF_u35", ScalarPolarSum<double, TDU35>, true}, nullptr},
                                          VectorPeer<double, VectorPolarSums<double, TD2U10>>("SLEEF_d2_u10"),
                                          VectorPeer<double, VectorPolarSums<double, TD2U35>>("SLEEF_d2_u35")};

const TSleefPeer<float> SinglePeers[] = {{{"SLEEF_u10", ScalarPolarSum<float, TFU10>, true}, nullptr},
                                         {{"SLEEF_u35", ScalarPolarSum<float, TFU35>, true}, nullptr},
                                         VectorPeer<float, VectorPolarSums<float, TF4U10>>("SLEEF_f4_u10"),
                                         VectorPeer<float, VectorPolarSums<float, TF4U35>>("SLEEF_f4_u35")};

}  // namespace

template <>
std::span<const TSleefPeer<long double>> SleefPeers<long double>()
{
  return {};
}
template <>
std::span<const TSleefPeer<double>> SleefPeers<double>()
{
  return DoublePeers;
}
template <>
std::span<const TSleefPeer<float>> SleefPeers<float>()
{
  return SinglePeers;
}
