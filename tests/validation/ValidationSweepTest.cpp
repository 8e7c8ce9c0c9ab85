// The full reference sweeps: a few million calls each, some seconds.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ValidationTestSupport.h"

namespace {

template <class TPolar>
class ValidationSweepTest : public TValidationTest {
};

TYPED_TEST_SUITE(ValidationSweepTest, TPrecisions);

template <class TPolar>
std::vector<TFieldOf<TPolar>> ExpectedValues;
uint64_t Calls, CallsOutOfOrder;

// Counts its calls, checks that call K has the inputs of combination K with X.Amplitude
// changing fastest, then Y.Phase slowest, and answers exactly as the reference does (the
// extended routine is the reference itself).
template <class TPolar>
void CountsAndAnswersAsTheReference(const TPolar& X, const TPolar& Y, TPolar& Z)
{
  const std::vector<TFieldOf<TPolar>>& V = ExpectedValues<TPolar>;
  const uint64_t N = V.size(), K = Calls++;
  const bool InOrder = X.Amplitude == V[K % N] && X.Phase == V[K / N % N] && Y.Amplitude == V[K / N / N % N] &&
                       Y.Phase == V[K / N / N / N % N];
  CallsOutOfOrder += !InOrder;
  if constexpr (std::is_same_v<TPolar, TPolarComplexE>) Vemrix_RUV_Pas_1E(X, Y, Z);
  else Z = SweepReference(X, Y);
}

TYPED_TEST(ValidationSweepTest, EveryCombinationOfTheSweepValuesIsCalledWithXAmplitudeFastest)
{
  using TUnder = TPrecisionUnderTest<TypeParam>;
  const bool Single = TUnder::Precision == TPrecision::Single;
  ExpectedValues<TypeParam> = SweepValues<TypeParam>();
  const std::vector<TFieldOf<TypeParam>>& V = ExpectedValues<TypeParam>;
  ASSERT_EQ(V.size(), Single ? 38u : 44u);
  EXPECT_NEAR(V.front(), Single ? 1e-19L : 1e-25L, Single ? 1e-26L : 1e-40L);
  EXPECT_NEAR(V.back(), 1e18L, Single ? 1e11L : 1e3L);

  Calls = CallsOutOfOrder = 0;
  TUnder::Selected() = CountsAndAnswersAsTheReference<TypeParam>;
  EXPECT_TRUE(TUnder::Sweep());
  const uint64_t N = V.size();
  EXPECT_EQ(Calls, N * N * N * N);
  EXPECT_EQ(CallsOutOfOrder, 0u);
}

}  // namespace
