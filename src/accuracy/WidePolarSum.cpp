#include "accuracy/WidePolarSum.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "accuracy/Mpfr.h"
#include "numeric/Precision.h"
#include "numeric/X87.h"

using Wide::Exact;
using Wide::Inflated;
using Wide::Magnitude;
using Wide::TBounded;
using Wide::TPair;
using Wide::U;
using Wide::U2;

namespace {

// The constants, computed once with MPFR at 256 bits and rounded to double-word: Hi and Lo each
// to nearest, so |c - Hi - Lo| ≤ u·|c - Hi| ≤ u²·|c|.
TBounded FromMpfr(mpfr_srcptr C)
{
  const long double Hi = mpfr_get_ld(C, MPFR_RNDN);
  TMpfr HiValue(64), Rest(mpfr_get_prec(C));
  mpfr_set_ld(HiValue.get(), Hi, MPFR_RNDN);
  mpfr_sub(Rest.get(), C, HiValue.get(), MPFR_RNDN);  // exact: C's bits below those of Hi
  return {{Hi, mpfr_get_ld(Rest.get(), MPFR_RNDN)}, U2 * std::fabs(Hi) * (1 + 2 * U)};
}

constexpr mpfr_prec_t ConstantBits = 256;

// sin and cos of t are taken from a table at the nearest multiple of 1/TableSteps and a Taylor
// series in the rest, |t| ≤ 1/2048: its terms up to t^9 and t^8 leave a remainder (alternating
// and decreasing, so below the first term left out) of |t|^11/11! < |t|·2^-135 and
// |t|^10/10! < 2^-131; the sine's is kept relative, so that a tiny phase keeps its accuracy.
constexpr int TableSteps = 1024;
constexpr int TableEntries = 806;                 // 805/1024 > π/4 with room for the reduction's error
constexpr int TaylorTerms = 5;                    // sine t·Σ (-t²)^k/(2k+1)!, cosine Σ (-t²)^k/(2k)!, k < 5
constexpr long double SineRemainder = 0x1p-135L;  // times |t|
constexpr long double CosineRemainder = 0x1p-131L;
// The terms from k = 3 on come to less than 2^-75 of the series (t^6/6!): their sum is taken
// in long double, whose few roundings weigh no more than the double-word's.
constexpr int DoubleWordTerms = 3;
using TTailTerms = std::array<long double, TaylorTerms - DoubleWordTerms>;

// The bits of 2/π from weight 2^-1 to 2^-(ReductionWords·64 - Padding): enough for the largest
// long double, whose exponent is 16384, with a window of 256 bits below it. Padding zero bits
// stand before them, so that the window of a phase just above π/4 starts inside the array.
constexpr int Padding = 128;
constexpr std::size_t ReductionWords = (Padding + 16384 + 512) / 64;

struct TConstants {
  TBounded HalfPi;
  std::array<TBounded, DoubleWordTerms> SineTerms, CosineTerms;
  TTailTerms SineTail, CosineTail;
  std::array<TWideSines, TableEntries> Table;
  std::vector<std::uint64_t> TwoOverPi;  // most significant bit first
};

const TConstants& Constants()
{
  static const TConstants Made = [] {
    TConstants C;
    TMpfr V(ConstantBits), Factorial(ConstantBits);
    mpfr_const_pi(V.get(), MPFR_RNDN);
    mpfr_div_2ui(V.get(), V.get(), 1, MPFR_RNDN);
    C.HalfPi = FromMpfr(V.get());

    mpfr_set_ui(Factorial.get(), 1, MPFR_RNDN);
    for (int K = 0; K < TaylorTerms; ++K) {
      // Factorial is (2K)! here, exact: 9! and 10! are far below 2^256.
      mpfr_ui_div(V.get(), 1, Factorial.get(), MPFR_RNDN);
      if (K % 2) mpfr_neg(V.get(), V.get(), MPFR_RNDN);
      if (K < DoubleWordTerms) C.CosineTerms[K] = FromMpfr(V.get());
      else C.CosineTail[K - DoubleWordTerms] = mpfr_get_ld(V.get(), MPFR_RNDN);
      mpfr_mul_ui(Factorial.get(), Factorial.get(), 2 * K + 1, MPFR_RNDN);
      mpfr_ui_div(V.get(), 1, Factorial.get(), MPFR_RNDN);
      if (K % 2) mpfr_neg(V.get(), V.get(), MPFR_RNDN);
      if (K < DoubleWordTerms) C.SineTerms[K] = FromMpfr(V.get());
      else C.SineTail[K - DoubleWordTerms] = mpfr_get_ld(V.get(), MPFR_RNDN);
      mpfr_mul_ui(Factorial.get(), Factorial.get(), 2 * K + 2, MPFR_RNDN);
    }

    TMpfr Point(64), Sine(ConstantBits), Cosine(ConstantBits);
    for (int J = 0; J < TableEntries; ++J) {
      mpfr_set_ui_2exp(Point.get(), J, -10, MPFR_RNDN);  // J/1024 exactly
      mpfr_sin_cos(Sine.get(), Cosine.get(), Point.get(), MPFR_RNDN);
      C.Table[J] = {FromMpfr(Sine.get()), FromMpfr(Cosine.get())};
    }

    // 2/π to more bits than the table holds, truncated: the bits are exact.
    const mpfr_prec_t Bits = ReductionWords * 64 + 64;
    TMpfr TwoOverPi(Bits), Scaled(Bits);
    mpfr_const_pi(TwoOverPi.get(), MPFR_RNDN);
    mpfr_ui_div(TwoOverPi.get(), 2, TwoOverPi.get(), MPFR_RNDN);
    C.TwoOverPi.assign(ReductionWords, 0);
    mpz_t Integer;
    mpz_init(Integer);
    const long TableBits = static_cast<long>(ReductionWords * 64 - Padding);
    mpfr_mul_2si(Scaled.get(), TwoOverPi.get(), TableBits, MPFR_RNDN);
    mpfr_get_z(Integer, Scaled.get(), MPFR_RNDZ);
    // The integer's words, least significant first, into the array after the padding.
    std::vector<std::uint64_t> Words(ReductionWords, 0);
    std::size_t Count = 0;
    mpz_export(Words.data(), &Count, -1, sizeof(std::uint64_t), 0, 0, Integer);
    mpz_clear(Integer);
    for (std::size_t W = 0; W < Count; ++W) C.TwoOverPi[ReductionWords - 1 - W] = Words[W];
    return C;
  }();
  return Made;
}

// Bits Start + 1 to Start + 64 of 2/π (weights 2^-(Start+1) down to 2^-(Start+64)), zero for
// weights of 2^0 and above.
std::uint64_t TwoOverPiBits(const std::vector<std::uint64_t>& Table, long Start)
{
  const long Position = Start + Padding;  // of the bit of weight 2^-(Start+1), from 0
  const std::size_t Word = static_cast<std::size_t>(Position / 64);
  const unsigned Shift = static_cast<unsigned>(Position % 64);
  const std::uint64_t High = Table[Word] << Shift;
  return Shift == 0 ? High : High | Table[Word + 1] >> (64 - Shift);
}

struct TReduced {
  TBounded Remainder;  // Phase - Quadrant·π/2, |Remainder| ≤ π/4 + 2^-60
  unsigned Quadrant;   // mod 4
};

// Phase > π/4 written as m·2^e, m a 64-bit integer: Phase·2/π = m·Σ b_i·2^(e-i) over the bits
// b_i of 2/π. Bits with e - i ≥ 2 add multiples of 4, which change neither sine nor cosine, so
// the window starts at i = e - 1; its 256 bits leave out less than m·2^-254 < 2^-190. The
// product's low 256 bits are then Phase·2/π mod 4 in units of 2^-254, exact but for that.
TReduced ReduceLarge(long double Phase)
{
  const TConstants& C = Constants();
  const std::uint64_t M = Wide::SignificandOf(Phase);
  const long Start = static_cast<long>(Wide::ExponentOf(Phase)) - 64 - 2;
  std::uint64_t G[4];  // the window, most significant word first
  for (int W = 0; W < 4; ++W) G[W] = TwoOverPiBits(C.TwoOverPi, Start + 64 * W);

  using U128 = unsigned __int128;
  std::uint64_t P[4];  // m·G mod 2^256, least significant word first
  U128 Carry = 0;
  for (int W = 0; W < 4; ++W) {
    const U128 Part = static_cast<U128>(M) * G[3 - W] + Carry;
    P[W] = static_cast<std::uint64_t>(Part);
    Carry = Part >> 64;
  }
  // Bits 255 and 254 are the quadrant, bit 253 the half; f, the fraction rounded to the
  // nearest quadrant, is kept to 192 bits (the next 62 add less than 2^-192).
  unsigned Quadrant = static_cast<unsigned>(P[3] >> 62);
  std::uint64_t F2 = P[3] << 2 | P[2] >> 62, F1 = P[2] << 2 | P[1] >> 62, F0 = P[1] << 2 | P[0] >> 62;
  const bool Negative = F2 >> 63;
  if (Negative) {  // f - 1 = -(2^192 - F) in units of 2^-192
    ++Quadrant;
    F0 = ~F0 + 1;
    F1 = ~F1 + (F0 == 0);
    F2 = ~F2 + (F0 == 0 && F1 == 0);
  }
  // |f| ≤ 1/2 as a double-word: the two high words exactly, the third added (2u²).
  TPair F = Wide::Add(Wide::TwoSum(static_cast<long double>(F2) * 0x1p-64L, static_cast<long double>(F1) * 0x1p-128L),
                      static_cast<long double>(F0) * 0x1p-192L);
  if (Negative) F = Wide::Negate(F);
  const TBounded FractionBounded{F, 0x1p-189L + 3 * U2 * Magnitude(F)};
  return {FractionBounded * C.HalfPi, Quadrant % 4};
}

// The series' tail c3 + x·c4 in long double, x = t² ≤ 2^-22 taken as its Hi. Four roundings
// to nearest (the two coefficients, the product, the sum), each at most u·|c3|·(1 + 2^-21), as
// |x·c4| < 2^-22·|c3|, and Hi's distance from t², |Lo| + Error, times |c4|.
TBounded SeriesTail(const TTailTerms& Terms, const TBounded& X)
{
  const long double Tail = Terms[0] + X.V.Hi * Terms[1];
  return {{Tail, 0}, 5 * U * std::fabs(Tail) + std::fabs(Terms[1]) * (std::fabs(X.V.Lo) + X.Error)};
}

// sin and cos of 0 ≤ R ≤ π/4 + 2^-60 (as computed): the table at a = J/1024, the nearest, and
// the series in t = R - a, then sin(a + t) = sin a·cos t + cos a·sin t and
// cos(a + t) = cos a·cos t - sin a·sin t.
TWideSines SinCosReduced(const TBounded& R)
{
  const TConstants& C = Constants();
  const int J = static_cast<int>(std::lround(R.V.Hi * TableSteps));
  const TBounded T = R - Exact(static_cast<long double>(J) / TableSteps);
  const TBounded T2 = T * T;
  TBounded SineSeries = SeriesTail(C.SineTail, T2), CosineSeries = SeriesTail(C.CosineTail, T2);
  for (int K = DoubleWordTerms - 1; K >= 0; --K) {
    SineSeries = SineSeries * T2 + C.SineTerms[K];
    CosineSeries = CosineSeries * T2 + C.CosineTerms[K];
  }
  SineSeries = SineSeries * T;
  SineSeries.Error += SineRemainder * (Magnitude(T.V) * (1 + 2 * U) + T.Error);
  CosineSeries.Error += CosineRemainder;
  const TWideSines& A = C.Table[J];
  return {A.Sine * CosineSeries + A.Cosine * SineSeries, A.Cosine * CosineSeries - A.Sine * SineSeries};
}

}  // namespace

namespace {

// Any finite V ≠ 0 of magnitude at least 2^-5000 (so that squares stay far from underflow).
TReduced Reduce(long double V)
{
  const long double Size = std::fabs(V);
  // Below 0.78 < π/4 the phase is its own remainder, exactly.
  if (Size < 0.78L) return {Exact(V), 0};
  const TReduced Reduced = ReduceLarge(Size);
  if (V > 0) return Reduced;
  return {-Reduced.Remainder, (4 - Reduced.Quadrant) % 4};
}

}  // namespace

TWideSines ComputeWideSinCos(TPair Phase)
{
  // Hi and Lo reduced apart, their remainders added and brought back within π/4.
  TReduced Reduced = Reduce(Phase.Hi);
  if (Phase.Lo != 0) {
    const TReduced Low = Reduce(Phase.Lo);
    Reduced = {Reduced.Remainder + Low.Remainder, (Reduced.Quadrant + Low.Quadrant) % 4};
    // Moved by π/2 only when beyond π/4: a sum between 0.78 and π/4 moved would land up to
    // π/2 - 0.78 ≈ 0.791 away, beyond the table.
    const TBounded& HalfPi = Constants().HalfPi;
    constexpr long double QuarterPi = std::numbers::pi_v<long double> / 4;
    if (Reduced.Remainder.V.Hi > QuarterPi) Reduced = {Reduced.Remainder - HalfPi, (Reduced.Quadrant + 1) % 4};
    if (Reduced.Remainder.V.Hi < -QuarterPi) Reduced = {Reduced.Remainder + HalfPi, (Reduced.Quadrant + 3) % 4};
  }
  TBounded R = Reduced.Remainder;
  const bool RemainderNegative = R.V.Hi < 0;
  if (RemainderNegative) R = -R;
  TWideSines S = SinCosReduced(R);
  if (RemainderNegative) S.Sine = -S.Sine;
  // sin and cos of Quadrant·π/2 + r.
  switch (Reduced.Quadrant) {
    case 1: S = {S.Cosine, -S.Sine}; break;
    case 2: S = {-S.Sine, -S.Cosine}; break;
    case 3: S = {-S.Cosine, S.Sine}; break;
    default: break;
  }
  return S;
}

namespace {

// The data set's phases are whole numbers from 1 to 1000: the differences whose sine and
// cosine every sum of it takes, and the phases themselves, reduced where they exceed π, are
// 2001 values in all. Each is computed once per process, by the very code that computes any
// other value, under the same control word, so an entry is the same to the last bit.
constexpr int LargestWholeNumber = 1000;

struct TWholeNumber {
  TReduced Reduced;
  TWideSines Sines;
};

const std::vector<TWholeNumber>& WholeNumbers()
{
  static const std::vector<TWholeNumber> Made = [] {
    const TWideArithmetic Mode;
    std::vector<TWholeNumber> Table;
    Table.reserve(2 * LargestWholeNumber + 1);
    for (int K = -LargestWholeNumber; K <= LargestWholeNumber; ++K) {
      const long double V = K;
      Table.push_back({Reduce(V), ComputeWideSinCos({V, 0})});
    }
    return Table;
  }();
  return Made;
}

// The entry of V if V is one of the whole numbers, else nothing. Zero is +0 only: the bits of
// the key are compared, not assumed to give the same for -0.
const TWholeNumber* WholeNumberOf(long double V)
{
  if (!(std::fabs(V) <= LargestWholeNumber)) return nullptr;
  // Through double, which holds each of them exactly: its conversion to int needs no switch of
  // the x87 control word to truncation, which would stall the unit.
  const double Narrow = static_cast<double>(V);
  if (Narrow != V) return nullptr;
  const int K = static_cast<int>(Narrow);  // in range, so defined
  if (K != Narrow || (K == 0 && std::signbit(V))) return nullptr;
  return &WholeNumbers()[static_cast<std::size_t>(K + LargestWholeNumber)];
}

TReduced ReduceOnce(long double V)
{
  if (const TWholeNumber* Entry = WholeNumberOf(V)) return Entry->Reduced;
  return Reduce(V);
}

}  // namespace

TWideSines WideSinCos(TPair Phase)
{
  // A Lo of either sign of zero adds nothing: the computation does not look at it.
  if (Phase.Lo == 0)
    if (const TWholeNumber* Entry = WholeNumberOf(Phase.Hi)) return Entry->Sines;
  return ComputeWideSinCos(Phase);
}

namespace {

constexpr long double LargestAmplitude = 0x1p2000L, SmallestAmplitude = 0x1p-2000L;
// Phases and angles nearer zero are left to MPFR: the squares of the series would come near
// the underflow, where Dekker's product stops being exact.
constexpr long double SmallestAngle = 0x1p-4000L;

bool InWideRange(long double Amplitude)
{
  const long double Size = std::fabs(Amplitude);
  return Size >= SmallestAmplitude && Size <= LargestAmplitude;
}

bool AngleInWideRange(long double Angle) { return Angle == 0 || std::fabs(Angle) >= SmallestAngle; }

// n/d for d > 0 as a double-word quotient: q1 = n.Hi/d.Hi, then q2 = (n - q1·d).Hi/d.Hi. Its
// own roundings leave at most 16u²·|q| (q1 is within 3.02u of n/d, so the remainder is
// 3.02u·|n|, computed to 1.5u² + 3u²; q2 to 3.02u); n and d each within their Error of the
// exact n and d move the quotient by at most (n.Error + |q|·d.Error)/(d - d.Error).
std::optional<TBounded> Quotient(const TBounded& N, const TBounded& D)
{
  const long double LeastD = D.V.Hi * (1 - 2 * U) - D.Error;
  if (!(LeastD > 0)) return std::nullopt;
  const long double Q1 = N.V.Hi / D.V.Hi;
  const TPair Remainder = Wide::Add(N.V, Wide::Negate(Wide::Multiply(D.V, Q1)));
  const TPair Q = Wide::TwoSum(Q1, Remainder.Hi / D.V.Hi);
  const long double SizeQ = Magnitude(Q) * (1 + 2 * U);
  return TBounded{Q, (N.Error + SizeQ * D.Error) / LeastD + 16 * U2 * SizeQ};
}

// The computation proper, out of the guard's sight so that none of it moves across the switch
// of the control word; with the double-word operations inlined into it (flatten), as their
// calls cost more than their arithmetic. Long doubles held in registers keep the same 64 bits.
//
// With A the operand of the larger amplitude (phase θ, amplitude a, |a| ≥ |b|) and B the other
// (phase θ + Δ, Δ exact as a double-word), X + Y = s·e^(iθ)·w, where s is the sign of a and
// w = |a| + s·b·e^(iΔ) = u + iv, u ≥ 0. Then |X + Y| = |a| + (|w|² - a²)/(|w| + |a|) with
// |w|² - a² = s·b·(2|a|·cos Δ + s·b), and arg(X + Y) = θ + atan2(v, u), plus π for s < 0:
// every correction computed from b·cos Δ and b·sin Δ, to the accuracy of its own size.
[[gnu::noipa, gnu::flatten]] std::optional<TWidePolarSum> ComputeWidePolarSum(long double XA, long double XP,
                                                                              long double YA, long double YP)
{
  if (!std::isfinite(XP) || !std::isfinite(YP) || !InWideRange(XA) || !InWideRange(YA)) return std::nullopt;
  if (!AngleInWideRange(XP) || !AngleInWideRange(YP)) return std::nullopt;
  const bool XLarger = std::fabs(XA) >= std::fabs(YA);
  const long double Theta = XLarger ? XP : YP, A = std::fabs(XLarger ? XA : YA);
  const long double SignA = (XLarger ? XA : YA) < 0 ? -1 : 1;
  const long double B = SignA * (XLarger ? YA : XA);  // exact: a change of sign
  const TPair Delta = Wide::TwoSum(XLarger ? YP : XP, -Theta);
  if (!AngleInWideRange(Delta.Hi) || !AngleInWideRange(Delta.Lo)) return std::nullopt;
  const TWideSines SD = WideSinCos(Delta);
  // w's parts, each within its Error of the exact part.
  const TBounded BCos = SD.Cosine * B, BSin = SD.Sine * B;
  const TBounded Re = BCos + Exact(A), Im = BSin;
  if (!AngleInWideRange(Re.V.Hi) || Re.V.Hi < 0 || !AngleInWideRange(Im.V.Hi)) return std::nullopt;
  // The computed point (re, im) lies within RectError of w: |Δre| + |Δim| bounds the
  // Euclidean distance.
  const long double RectError = Re.Error + Im.Error;
  const TBounded ReExact{Re.V, 0}, ImExact{Im.V, 0};

  // |w| first to some 120 bits of itself: m0 = √s rounded, s = re² + im², then one Newton step
  // m0 + (s - m0²)/(2·m0). |m0 - √s| ≤ 1.5u·m0 (s.Hi and the square root each rounded), so
  // |s - m0²| ≤ 3.02u·m0²; the step leaves (s - m0²)²/(8·m0³) ≤ 1.2u²·m0, and its own roundings
  // (the difference to 3u², its Hi, the division) 3.1u²·m0. An error e of s moves √s by at
  // most e/(2·√s). With the triangle inequality, ||(re, im)| - |w|| ≤ RectError.
  const TBounded S = ReExact * ReExact + ImExact * ImExact;
  const long double M0 = X87Sqrt(S.V.Hi);
  if (!(M0 > 0)) return std::nullopt;
  const TPair Residue = Wide::Add(S.V, Wide::Negate(Wide::TwoProduct(M0, M0)));
  const TBounded Size{Wide::FastTwoSum(M0, Residue.Hi / (2 * M0)), RectError + 5 * U2 * M0 + S.Error / (1.99L * M0)};
  const long double LeastSize = M0 * (1 - 4 * U) - Size.Error;
  if (LeastSize <= RectError) return std::nullopt;

  // The amplitude as |a| + δ, δ = s·b·(2|a|·cos Δ + s·b)/(|w| + |a|).
  std::optional<TBounded> AmplitudeOffset = Quotient((SD.Cosine * (2 * A) + Exact(B)) * B, Size + Exact(A));
  if (!AmplitudeOffset) return std::nullopt;

  // ψ = atan2(v, u) with θ0 = atan2(v, u) by FPATAN, any approximation:
  // atan2(v, u) = θ0 + atan(n/d), n = v·cos θ0 - u·sin θ0 = |w|·sin(ψ - θ0),
  // d = u·cos θ0 + v·sin θ0 = |w|·cos(ψ - θ0), exact while |ψ - θ0| < π/2, that is d > 0;
  // atan(q) = q within |q|³/3.
  const long double Theta0 = X87Atan2(Im.V.Hi, Re.V.Hi);
  if (!AngleInWideRange(Theta0)) return std::nullopt;
  const TWideSines S0 = WideSinCos({Theta0, 0});
  const TBounded N = ImExact * S0.Cosine - ReExact * S0.Sine;
  const TBounded D = ReExact * S0.Cosine + ImExact * S0.Sine;
  if (!(std::fabs(N.V.Hi) < 0x1p-40L * D.V.Hi)) return std::nullopt;
  std::optional<TBounded> Turn = Quotient(N, D);
  if (!Turn) return std::nullopt;
  const long double Most = Magnitude(Turn->V) * (1 + 2 * U) + Turn->Error;
  Turn->Error += Most * Most * Most / 3;
  // From (re, im) to w the angle changes by at most (|v|·Δu + |u|·Δv)/|w|², the gradient of
  // atan2 (v, u)/|w|² bounded on the segment between them, which stays in the right half-plane
  // (re > Δu) away from atan2's cut: a tiny v keeps its own accuracy, however large u.
  if (!(Re.V.Hi > Re.Error)) return std::nullopt;
  const long double MostRe = std::fabs(Re.V.Hi) * (1 + 2 * U) + Re.Error;
  const long double MostIm = std::fabs(Im.V.Hi) * (1 + 2 * U) + Im.Error;
  Turn->Error += (MostIm * Re.Error + MostRe * Im.Error) / (LeastSize * LeastSize);
  TBounded PhaseOffset = *Turn + Exact(Theta0);
  // θ + π for a negative amplitude, then within [-π, π]: θ itself when it is, else reduced.
  const TBounded& HalfPi = Constants().HalfPi;
  long double PhaseBase = Theta;
  if (std::fabs(Theta) > 3.14L) {
    const TReduced R = ReduceOnce(Theta);
    const int Quadrants = R.Quadrant == 3 ? -1 : static_cast<int>(R.Quadrant);
    PhaseOffset = PhaseOffset + R.Remainder + HalfPi * static_cast<long double>(Quadrants);
    PhaseBase = 0;
  }
  if (SignA < 0) PhaseOffset = PhaseOffset + HalfPi * 2;
  // Brought into [-π, π] by whole turns where it is plainly beyond; near ±π the side of the
  // exact phase is in doubt.
  const long double Approximate = PhaseBase + PhaseOffset.V.Hi;
  if (Approximate > 3.1416L) PhaseOffset = PhaseOffset - HalfPi * 4;
  if (Approximate < -3.1416L) PhaseOffset = PhaseOffset + HalfPi * 4;
  if (std::fabs(PhaseBase + PhaseOffset.V.Hi) > 3.1415L) return std::nullopt;

  AmplitudeOffset->Error = Inflated(AmplitudeOffset->Error);
  PhaseOffset.Error = Inflated(PhaseOffset.Error);
  return TWidePolarSum{{A, *AmplitudeOffset}, {PhaseBase, PhaseOffset}};
}

// The value of P nearest to every number within Bound of V, as RoundedUniquely says.
template <class P>
std::optional<P> RoundedWithin(TPair V, long double Bound)
{
  const P R = static_cast<P>(V.Hi);
  if (!std::isnormal(R)) return std::nullopt;
  const long double Wider = R;
  // A power of two has its significand's leading bit alone.
  if (Wide::SignificandOf(Wider) << 1 == 0) return std::nullopt;
  const long double HalfSpacing = Wide::PowerOfTwo(Wide::ExponentOf(Wider) - std::numeric_limits<P>::digits - 1);
  // V - R: V.Hi - R is exact (R is V.Hi rounded, within a factor 2 of it), adding V.Lo rounds
  // once, by less than a factor 1 + u that the inflation covers.
  const long double Offset = std::fabs((V.Hi - static_cast<long double>(R)) + V.Lo);
  if (!(Inflated(Offset + Bound) < HalfSpacing)) return std::nullopt;
  return R;
}

// Base + Offset as one double-word, and how far that may lie from the field (2u² of the sum).
TBounded Joined(const TWideField& Field)
{
  const TPair V = Wide::Add(Field.Offset.V, Field.Base);
  return {V, Field.Offset.Error + 3 * U2 * Magnitude(V)};
}

// Flattened as the sum is.
template <class P>
[[gnu::noipa, gnu::flatten]] std::optional<double> ComputeWideErrorInUlps(P Value, P Rounded, const TWideField& Exact,
                                                                          long double Deviation)
{
  if (!std::isfinite(Value)) return std::numeric_limits<double>::infinity();
  const int Exponent = Wide::ExponentOf(Rounded);
  // Exact when applied: the scaled values stay far inside the exponent range.
  const long double Scale =
      Wide::PowerOfTwo(std::numeric_limits<P>::digits - std::max(Exponent, std::numeric_limits<P>::min_exponent));
  // Value - Base exactly (TwoSum), then - Offset (3u² of the difference): the difference keeps
  // its accuracy however close Value comes.
  const TPair Difference = Wide::Add(Wide::TwoSum(Value, -Exact.Base), Wide::Negate(Exact.Offset.V));
  const long double Size = Magnitude(Difference) * Scale;
  if (!(Size < 0x1p1000L && Size > 0x1p-1000L)) return std::nullopt;  // left to MPFR
  const TPair Scaled = {std::fabs(Difference.Hi) * Scale, (Difference.Hi < 0 ? -Difference.Lo : Difference.Lo) * Scale};
  const long double Reach = (Exact.Offset.Error + Deviation + 4 * U2 * Magnitude(Difference)) * Scale;
  // The reference's difference is rounded to 128 bits before it is rounded to double.
  const long double Width = Reach + (Size + Reach) * 0x1p-127L;
  return RoundedWithin<double>(Scaled, Width);
}

}  // namespace

// Whether long double arithmetic keeps the 64 bits the bounds are proven for. An emulator may
// not (valgrind computes x87 operations in double); the sums are then left to MPFR.
[[gnu::noipa]] bool KeepsSixtyFourBits(long double One)
{
  const long double Sum = One + 0x1p-63L;
  return Sum - One == 0x1p-63L;
}

std::optional<TWidePolarSum> WidePolarSum(long double XA, long double XP, long double YA, long double YP)
{
  const TWideArithmetic Mode;
  static const bool Usable = KeepsSixtyFourBits(1);
  if (!Usable) return std::nullopt;
  return ComputeWidePolarSum(XA, XP, YA, YP);
}

template <class P>
std::optional<P> RoundedUniquely(const TWideField& Field)
{
  const TBounded V = Joined(Field);
  return RoundedWithin<P>(V.V, V.Error);
}

template <class P>
std::optional<double> WideErrorInUlps(P Value, P Rounded, const TWideField& Exact, long double Deviation)
{
  return ComputeWideErrorInUlps<P>(Value, Rounded, Exact, Deviation);
}

#define VEMRIX_INSTANTIATE(Name, P, Suffix)                        \
  template std::optional<P> RoundedUniquely<P>(const TWideField&); \
  template std::optional<double> WideErrorInUlps<P>(P, P, const TWideField&, long double);
VEMRIX_PRECISIONS(VEMRIX_INSTANTIATE)
#undef VEMRIX_INSTANTIATE
