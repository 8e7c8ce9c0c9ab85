// The peers a user leaving x87 would pick: the polar sum with SLEEF's sincos, atan2 and hypot,
// in double and single (SLEEF has no extended functions), in its 1.0-ULP set (sincos_u10,
// atan2_u10, hypot_u05) and its 3.5-ULP set (sincos_u35, atan2_u35, hypot_u35), scalar and
// vectorised over 128-bit lanes (Sleef_sincosd2_u10 and the like, two doubles or four singles
// at a time, whose dispatchers pick the widest of these the processor runs).
//
//   Re = aX cos pX + aY cos pY,  Im = aX sin pX + aY sin pY
//   Z.Amplitude = hypot(Re, Im), Z.Phase = atan2(Im, Re), all in the precision itself.
#pragma once

#include <cstddef>
#include <span>

#include "accuracy/AccuracyRun.h"

// The polar sums of Count records of X and Y from these addresses on into Z's, at the
// precision's record stride; the records need no alignment.
using TSleefPass = void (*)(const std::byte* X, const std::byte* Y, std::byte* Z, int Count);

template <class P>
struct TSleefPeer {
  TAccuracySubject<P> Subject;  // one pair per call: the scalar functions, or one vector lane
  TSleefPass Pass;              // the vectorised peer over arrays; nullptr for the scalar ones
};

// "SLEEF_u10", "SLEEF_u35", then the vectorised "SLEEF_d2_u10", "SLEEF_d2_u35" (double) or
// "SLEEF_f4_u10", "SLEEF_f4_u35" (single); none in extended.
template <class P>
std::span<const TSleefPeer<P>> SleefPeers();
