// Results of every candidate in the registry: known sums, and the classes of candidates that
// must agree bit for bit because they perform the same roundings on the same operands.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <numbers>

#include "RoutineTable.h"
#include "X87TestSupport.h"

namespace {

using CandidateAgreementTest = TStartStateTest;

template <class TFunc>
bool Lists(std::span<const TCandidate<TFunc>> Candidates, const std::string& Name)
{
  for (const TCandidate<TFunc>& C : Candidates)
    if (Name == C.Name) return true;
  return false;
}

template <class TFunc>
TFunc FuncOf(std::span<const TCandidate<TFunc>> Candidates, const std::string& Name)
{
  for (const TCandidate<TFunc>& C : Candidates)
    if (Name == C.Name) return C.Func;
  ADD_FAILURE() << Name << " is not in the list";
  return nullptr;
}

template <class TPolar>
bool BitIdentical(const TPolar& A, const TPolar& B)
{
  return BitsOf(A.Amplitude) == BitsOf(B.Amplitude) && BitsOf(A.Phase) == BitsOf(B.Phase);
}

// EXPECT_NEAR works in double, too coarse for extended results.
template <class T>
void ExpectClose(T Actual, T Expected, T Tolerance)
{
  EXPECT_TRUE(std::fabs(Actual - Expected) <= Tolerance)
      << std::setprecision(21) << static_cast<long double>(Actual) << " is not within "
      << static_cast<long double>(Tolerance) << " of " << static_cast<long double>(Expected);
}

template <class TPolar, class TFunc>
void CheckKnownSums(TFunc Func)
{
  using T = TFieldOf<TPolar>;
  const T Pi = std::numbers::pi_v<T>;
  const T Epsilon = std::numeric_limits<T>::epsilon();
  TPolar Z;
  Func({0, 0}, {0, 0}, Z);
  EXPECT_EQ(Z.Amplitude, 0);
  EXPECT_EQ(Z.Phase, 0);
  EXPECT_FALSE(std::signbit(Z.Phase));

  Func({1, 0}, {1, 0}, Z);
  EXPECT_EQ(Z.Amplitude, 2);
  EXPECT_EQ(Z.Phase, 0);

  Func({1, 0}, {1, Pi / 2}, Z);
  ExpectClose(Z.Amplitude, std::sqrt(T(2)), 4 * Epsilon);
  ExpectClose(Z.Phase, Pi / 4, 4 * Epsilon);

  // The amplitude is not normalised: re = -1, im = -0 + +0 = +0, so the phase is +π.
  Func({-1, 0}, {0, 0}, Z);
  EXPECT_EQ(Z.Amplitude, 1);
  EXPECT_EQ(Z.Phase, Pi);

  // π is not exact, so the two vectors do not quite cancel.
  Func({2, 0}, {2, Pi}, Z);
  EXPECT_GT(Z.Amplitude, 0);
  EXPECT_LT(Z.Amplitude, 8 * Epsilon);
  ExpectClose(std::fabs(Z.Phase), Pi / 2, T(0.01));

  // Z may be X or Y: every input is read before Z is written.
  const TPolar X = {T(1.5), T(0.25)}, Y = {T(2.5), T(-3)};
  TPolar Separate, AliasX = X, AliasY = Y;
  Func(X, Y, Separate);
  Func(AliasX, Y, AliasX);
  Func(X, AliasY, AliasY);
  EXPECT_TRUE(BitIdentical(AliasX, Separate));
  EXPECT_TRUE(BitIdentical(AliasY, Separate));
}

TEST_F(CandidateAgreementTest, EveryCandidateGivesTheKnownSumsAndToleratesAliasing)
{
  for (TPrecision Precision : AllPrecisions)
    VisitPrecision(Precision, [](auto P) {
      for (const auto& C : Candidates<P()>()) {
        SCOPED_TRACE(std::string(C.Name) + " " + PrecisionWord(P()));
        CheckKnownSums<TPolarOf<decltype(P)>>(C.Func);
      }
    });
}

TEST(CandidateClassesTest, EveryCandidateBelongsToExactlyOneRoundingClass)
{
  const auto CountClasses = [](const std::string& Name) {
    return Contains(RoundOnlyTheResults, Name) + Contains(HoldInPrecisionWithSinCos, Name) +
           Contains(HoldInPrecisionWithSinAndCos, Name);
  };
  for (const auto& C : Candidates<TPrecision::Extended>()) EXPECT_EQ(CountClasses(C.Name), 1) << C.Name;
}

// Inputs that raise nothing: amplitudes of both signs and several magnitudes, phases in all
// four quadrants and beyond ±π, and nearly cancelling pairs.
template <class TPolar>
std::vector<std::pair<TPolar, TPolar>> InputGrid()
{
  using T = TFieldOf<TPolar>;
  const double Amplitudes[] = {1, 0.5, 3, -2, 7.25, 1000, 1e-3, 123.456};
  const double Phases[] = {0, 0.3, 1, -1, 2.5, -2.5, 3.1, -7, 10, 1.5707963267948966};
  std::vector<std::pair<TPolar, TPolar>> Grid;
  for (size_t I = 0; I < std::size(Amplitudes); ++I)
    for (size_t J = 0; J < std::size(Phases); ++J) {
      const TPolar X = {T(Amplitudes[I]), T(Phases[J])};
      const TPolar Y = {T(Amplitudes[(I + 3) % std::size(Amplitudes)]), T(Phases[(J * 7 + 2) % std::size(Phases)])};
      Grid.push_back({X, Y});
      Grid.push_back({X, {X.Amplitude, X.Phase + std::numbers::pi_v<T>}});
    }
  return Grid;
}

// Checks that every candidate of the class gives, on every input, bit for bit the result of
// the first one; returns the first one's results.
template <class TPolar, class TFunc>
std::vector<TPolar> CheckClassAgrees(std::span<const TCandidate<TFunc>> Candidates,
                                     const std::vector<std::string>& Class)
{
  const auto Grid = InputGrid<TPolar>();
  std::vector<TPolar> Reference(Grid.size());
  const TFunc First = FuncOf(Candidates, Class[0]);
  for (size_t I = 0; I < Grid.size(); ++I) First(Grid[I].first, Grid[I].second, Reference[I]);
  for (const std::string& Name : Class) {
    const TFunc Func = FuncOf(Candidates, Name);
    int Differences = 0;
    for (size_t I = 0; I < Grid.size(); ++I) {
      TPolar Z;
      Func(Grid[I].first, Grid[I].second, Z);
      Differences += !BitIdentical(Z, Reference[I]);
    }
    EXPECT_EQ(Differences, 0) << Name << " against " << Class[0] << " in " << Grid.size() << " sums";
  }
  return Reference;
}

std::vector<std::string> Join(std::vector<std::string> A, const std::vector<std::string>& B)
{
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

template <class TPolar>
int CountDifferences(const std::vector<TPolar>& A, const std::vector<TPolar>& B)
{
  int Differences = 0;
  for (size_t I = 0; I < A.size(); ++I) Differences += !BitIdentical(A[I], B[I]);
  return Differences;
}

// The classes in one precision under the control word in force. Holding a value in P rounds
// it only when the registers carry more bits than P; otherwise the candidates that hold their
// intermediates compute exactly what those that keep them in registers do.
template <class TPolar, class TFunc>
void CheckClasses(std::span<const TCandidate<TFunc>> Candidates, bool HoldingRounds)
{
  std::vector<std::string> RegisterOnly;  // without the extended-only ones in the narrow lists
  for (const std::string& Name : RoundOnlyTheResults)
    if (Lists(Candidates, Name)) RegisterOnly.push_back(Name);
  CheckClassAgrees<TPolar>(Candidates, HoldInPrecisionWithSinAndCos);
  if (!HoldingRounds) {
    CheckClassAgrees<TPolar>(Candidates, Join(RegisterOnly, HoldInPrecisionWithSinCos));
    return;
  }
  const auto Registers = CheckClassAgrees<TPolar>(Candidates, RegisterOnly);
  const auto Held = CheckClassAgrees<TPolar>(Candidates, HoldInPrecisionWithSinCos);
  EXPECT_GT(CountDifferences(Registers, Held), 0)
      << "rounding the intermediates to P changes some results, so the two classes are distinct";
}

struct TSetting {
  int PrecisionIndex;  // Single, Double, Extended
  int RoundingIndex;   // rmNearest, rmDown, rmUp, rmTruncate
};

TEST_F(CandidateAgreementTest, CandidatesWithTheSameRoundingsAgreeBitForBitUnderEverySetting)
{
  const TSetting Settings[] = {{2, 0}, {2, 1}, {2, 3}, {1, 2}, {0, 3}};
  for (const TSetting& Setting : Settings) {
    PrecisionSelection().Choose(Setting.PrecisionIndex);
    RoundingSelection().Choose(Setting.RoundingIndex);
    SCOPED_TRACE(PrecisionSelection().SelectedText() + ", " + RoundingSelection().SelectedText());
    const int RegisterBits[] = {24, 53, 64};
    const int Bits = RegisterBits[Setting.PrecisionIndex];
    CheckClasses<TPolarComplexE>(Candidates<TPrecision::Extended>(), Bits > 64);
    CheckClasses<TPolarComplexD>(Candidates<TPrecision::Double>(), Bits > 53);
    CheckClasses<TPolarComplexS>(Candidates<TPrecision::Single>(), Bits > 24);
  }
}

}  // namespace
