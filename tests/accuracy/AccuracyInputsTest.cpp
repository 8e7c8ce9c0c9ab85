/*
 * Checks the input pairs that the accuracy measurements draw, once for each type in
 * TPrecisionTypes. One test covers all input sets and pins down that a seed and a position fix a
 * pair; the others each take one set, draw a large sample from it under a fixed seed and compare
 * the sample with the values or ranges that set stands for. Most of them flatten the pairs into
 * one list of amplitudes or phases through FieldsOf, while the hard set is judged pair by pair,
 * since its families relate fields to one another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <set>
#include <string>
#include <type_traits>

#include "AccuracyTestSupport.h"
#include "accuracy/AccuracyInputs.h"

namespace {

template <class P>
class AccuracyInputsTest : public testing::Test {
};
TYPED_TEST_SUITE(AccuracyInputsTest, TPrecisionTypes);

// Left without a body, so a type with no specialisation below cannot link. Each specialisation
// parses straight to its own type, since going through another one could round twice.
template <class P>
P FromDecimal(const char* Text);
template <>
long double FromDecimal<long double>(const char* Text)
{
  return std::strtold(Text, nullptr);
}
template <>
double FromDecimal<double>(const char* Text)
{
  return std::strtod(Text, nullptr);
}
template <>
float FromDecimal<float>(const char* Text)
{
  return std::strtof(Text, nullptr);
}

template <class P>
std::vector<P> FieldsOf(const std::vector<TInputPair<P>>& Pairs, bool Phases)
{
  std::vector<P> Fields;
  for (const TInputPair<P>& Pair : Pairs) {
    Fields.push_back(Phases ? Pair.X.Phase : Pair.X.Amplitude);
    Fields.push_back(Phases ? Pair.Y.Phase : Pair.Y.Amplitude);
  }
  return Fields;
}

// Compares by value with ==, so a NaN in any field makes even identical pairs differ.
template <class P>
bool SamePairs(const TInputPair<P>& A, const TInputPair<P>& B)
{
  return A.X.Amplitude == B.X.Amplitude && A.X.Phase == B.X.Phase && A.Y.Amplitude == B.Y.Amplitude &&
         A.Y.Phase == B.Y.Phase;
}

TYPED_TEST(AccuracyInputsTest, ASeedGivesTheSamePairsAndALongerListBeginsWithTheShorter)
{
  using P = TypeParam;
  for (TInputSet Set : AllInputSets) {
    const auto Long = GenerateInputs<P>(Set, 200, 42);
    const auto Short = GenerateInputs<P>(Set, 50, 42);
    const auto Other = GenerateInputs<P>(Set, 50, 43);
    EXPECT_TRUE(std::equal(Short.begin(), Short.end(), Long.begin(), SamePairs<P>)) << InputSetName(Set);
    // Any part of the list, drawn alone, is that part of the whole.
    const auto Middle = GenerateInputs<P>(Set, 37, 100, 42);
    // The four-argument call takes the first index and then the count: Middle must match entries
    // 37 to 136 of the 200 in Long.
    EXPECT_TRUE(std::equal(Middle.begin(), Middle.end(), Long.begin() + 37, SamePairs<P>)) << InputSetName(Set);
    EXPECT_FALSE(std::equal(Short.begin(), Short.end(), Other.begin(), SamePairs<P>)) << InputSetName(Set);
  }
}

TYPED_TEST(AccuracyInputsTest, DataHoldsEveryWholeNumberFromOneToAThousand)
{
  using P = TypeParam;
  const auto Pairs = GenerateInputs<P>(TInputSet::Data, 20000, 1);
  for (bool Phases : {false, true}) {
    const std::vector<P> Fields = FieldsOf(Pairs, Phases);
    const std::set<P> Distinct(Fields.begin(), Fields.end());
    // Together these four checks leave no gap: 1000 distinct whole numbers between 1 and 1000 can
    // only be all of them.
    EXPECT_EQ(Distinct.size(), 1000u);
    EXPECT_EQ(*Distinct.begin(), 1);
    EXPECT_EQ(*Distinct.rbegin(), 1000);
    EXPECT_TRUE(std::all_of(Distinct.begin(), Distinct.end(), [](P V) { return V == std::floor(V); }));
  }
  // X and Y are drawn independently, unlike the benchmark's arrays.
  EXPECT_FALSE(std::all_of(Pairs.begin(), Pairs.end(),
                           [](const TInputPair<P>& Pair) { return Pair.X.Amplitude == Pair.Y.Amplitude; }));
}

TYPED_TEST(AccuracyInputsTest, SweepHoldsThePowersOfTenOfTheValidationSweep)
{
  using P = TypeParam;
  // Gives 38 powers for single (-19 to 18) and 44 for the other types (-25 to 18).
  const int Lowest = std::is_same_v<P, float> ? -19 : -25;
  std::set<P> Powers;
  for (int Exponent = Lowest; Exponent <= 18; ++Exponent)
    Powers.insert(FromDecimal<P>(("1e" + std::to_string(Exponent)).c_str()));
  for (bool Phases : {false, true}) {
    const std::vector<P> Fields = FieldsOf(GenerateInputs<P>(TInputSet::Sweep, 5000, 1), Phases);
    // Comparing sets fails on a missing power as well as on an extra one, and the equality is
    // exact, so a power that is off in its last bit fails too.
    EXPECT_EQ(std::set<P>(Fields.begin(), Fields.end()), Powers);
  }
}

TYPED_TEST(AccuracyInputsTest, CircleStaysOnItsRanges)
{
  using P = TypeParam;
  const auto Pairs = GenerateInputs<P>(TInputSet::Circle, 20000, 1);
  const std::vector<P> Amplitudes = FieldsOf(Pairs, false), Phases = FieldsOf(Pairs, true);
  const auto [LeastAmplitude, LargestAmplitude] = std::minmax_element(Amplitudes.begin(), Amplitudes.end());
  const auto [LeastPhase, LargestPhase] = std::minmax_element(Phases.begin(), Phases.end());
  const P Pi = std::numbers::pi_v<P>;
  // Each end is checked twice: no value may pass it, and some value must come within 0.01 of it,
  // so a range drawn too narrow fails as well.
  EXPECT_GE(*LeastAmplitude, 0.5);
  EXPECT_LT(*LeastAmplitude, 0.51);
  EXPECT_LE(*LargestAmplitude, 2);
  EXPECT_GT(*LargestAmplitude, 1.99);
  EXPECT_GE(*LeastPhase, -Pi);
  EXPECT_LT(*LeastPhase, -Pi + 0.01);
  EXPECT_LE(*LargestPhase, Pi);
  EXPECT_GT(*LargestPhase, Pi - 0.01);
  // Left out for float, where the cast changes nothing and no value could differ from it.
  if constexpr (!std::is_same_v<P, float>) {
    // Drawn at the full precision of P, not at that of a narrower type.
    EXPECT_TRUE(std::any_of(Phases.begin(), Phases.end(), [](P V) { return V != static_cast<float>(V); }));
  }
}

// Every family of the hard set shows up, each with its fields a few values of P off its point.
TYPED_TEST(AccuracyInputsTest, HardHoldsEachOfItsFamilies)
{
  using P = TypeParam;
  using TLimits = std::numeric_limits<P>;
  const P Pi = std::numbers::pi_v<P>;
  // Within a few values of P of Target, measured in the spacing at Target.
  auto Near = [](P V, P Target) {
    // The spacing is the step from Target to the next value above it; for a float Target of 1 that
    // is 2^-23, so V may be off by up to 3 * 2^-23.
    return std::fabs(V - Target) <= 3 * (std::nextafter(Target, TLimits::max()) - Target);
  };
  // The families are counted independently, so one pair may add to several counters.
  std::size_t Cancelling = 0, OnQuarterTurns = 0, Huge = 0, NearOverflow = 0, NearUnderflow = 0;
  for (const TInputPair<P>& Pair : GenerateInputs<P>(TInputSet::Hard, 2000, 1)) {
    for (P V : {Pair.X.Amplitude, Pair.X.Phase, Pair.Y.Amplitude, Pair.Y.Phase}) ASSERT_TRUE(std::isfinite(V));
    // The phase half a turn away, kept between -Pi and Pi for a phase in that range: 1 gives about
    // -2.14, and 0 gives Pi. Two nearly equal amplitudes at such phases almost cancel in the sum.
    const P Opposite = Pair.X.Phase > 0 ? Pair.X.Phase - Pi : Pair.X.Phase + Pi;
    Cancelling += Near(Pair.Y.Amplitude, Pair.X.Amplitude) && std::fabs(Pair.Y.Phase - Opposite) < 1e-3;
    // Covers the quarter turns from -2 Pi to 2 Pi without zero. They lie too far apart for a phase
    // to be near two of them, so a pair adds at most one.
    for (P Multiple = -4; Multiple <= 4; ++Multiple)
      OnQuarterTurns += Multiple != 0 && Near(Pair.X.Phase, Multiple * Pi / 2);
    Huge += std::fabs(Pair.X.Phase) >= 1024;
    NearOverflow += Pair.X.Amplitude > TLimits::max() / 4;
    // min() is the smallest positive normal value of P, not the most negative one.
    NearUnderflow += Pair.X.Amplitude < 4 * TLimits::min();
  }
  EXPECT_GT(Cancelling, 300u);
  EXPECT_GT(OnQuarterTurns, 200u);
  EXPECT_GT(Huge, 300u);
  EXPECT_GT(NearOverflow, 100u);
  EXPECT_GT(NearUnderflow, 100u);
}

}  // namespace
