#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <set>
#include <string>

#include "AccuracyTestSupport.h"
#include "X87TestSupport.h"
#include "accuracy/AccuracyReport.h"
#include "accuracy/AccuracyRun.h"
#include "accuracy/StdComplexPeers.h"
#include "accuracy/UlpError.h"
#include "numeric/X87.h"

namespace {

constexpr std::uint64_t Seed = 7;

template <class P>
void CorrectlyRounded(const TPolarOf<P>& X, const TPolarOf<P>& Y, TPolarOf<P>& Z)
{
  Z = PolarSumReference<P>(X, Y).Rounded;
}

// The correctly rounded field stepped to the next value of P on the far side of the exact one.
template <class P>
P NextAwayFromExact(P Rounded, const TMpfr& Exact)
{
  TMpfr Value(64);
  MpfrSet(Value.get(), Rounded);
  const P Infinity = std::numeric_limits<P>::infinity();
  return std::nextafter(Rounded, mpfr_cmp(Value.get(), Exact.get()) >= 0 ? Infinity : -Infinity);
}

template <class P>
void OneValueOff(const TPolarOf<P>& X, const TPolarOf<P>& Y, TPolarOf<P>& Z)
{
  const TPolarSumReference<P> Reference = PolarSumReference<P>(X, Y);
  Z.Amplitude = NextAwayFromExact(Reference.Rounded.Amplitude, Reference.Amplitude);
  Z.Phase = NextAwayFromExact(Reference.Rounded.Phase, Reference.Phase);
}

template <class P>
void FixedWrongAnswer(const TPolarOf<P>&, const TPolarOf<P>&, TPolarOf<P>& Z)
{
  Z = {1, 1};
}

// An invalid operation (the square root of -1) traps, unmasked, on large first amplitudes.
template <class P>
void TrapsAboveFiveHundred(const TPolarOf<P>& X, const TPolarOf<P>& Y, TPolarOf<P>& Z)
{
  if (X.Amplitude > 500) X87Store(Z.Amplitude, X87Sqrt(-1.0L));
  CorrectlyRounded<P>(X, Y, Z);
}

// As TrapsAboveFiveHundred, but far off wherever it runs without flush to zero in the MXCSR:
// a fault must leave the calls after it the MXCSR the run's caller chose, not the signal
// handler's.
template <class P>
void TrapsAboveFiveHundredWantsFlushToZero(const TPolarOf<P>& X, const TPolarOf<P>& Y, TPolarOf<P>& Z)
{
  constexpr std::uint32_t FlushToZero = 0x8000;
  if (GetMxcsr() & FlushToZero) TrapsAboveFiveHundred<P>(X, Y, Z);
  else Z = {1, 1};
}

template <class P>
void NotANumber(const TPolarOf<P>&, const TPolarOf<P>&, TPolarOf<P>& Z)
{
  Z = {std::numeric_limits<P>::quiet_NaN(), std::numeric_limits<P>::quiet_NaN()};
}

// Every figure of the rows, exactly, with the sums behind the means and the worst indexes.
std::string ExactText(const std::vector<TAccuracyRow>& Rows)
{
  TAccuracyResult Result;
  Result.Shard = Result.Shards = 1;
  Result.Rows = Rows;
  return FormatAccuracyJson(Result);
}

template <class P>
class AccuracyRunTest : public TStartStateTest {
};
TYPED_TEST_SUITE(AccuracyRunTest, TPrecisionTypes);

TYPED_TEST(AccuracyRunTest, CorrectlyRoundedIsWithinHalfAnUlp)
{
  using P = TypeParam;
  const TAccuracySubject<P> Subject = {"CorrectlyRounded", CorrectlyRounded<P>, false};
  const auto Rows = RunAccuracy<P>(std::span(&Subject, 1), AllInputSets, 300, Seed);
  ASSERT_EQ(Rows.size(), 3u);
  for (std::size_t I = 0; I < 3; ++I) {
    const TAccuracyRow& Row = Rows[I];
    SCOPED_TRACE(InputSetName(Row.Set));
    EXPECT_EQ(Row.Set, AllInputSets[I]);
    EXPECT_EQ(Row.Inputs, 300u);
    EXPECT_EQ(Row.Faults, 0u);
    EXPECT_EQ(Row.Measured + Row.Cancellations, 300u);
    EXPECT_GT(Row.Measured, 250u);
    EXPECT_LE(Row.AmplitudeMax, 0.5);
    EXPECT_LE(Row.PhaseMax, 0.5);
    // Rounding errors of values that fall anywhere average a quarter ULP; the sweep's sums
    // are often dominated by one operand and land near values of P.
    if (Row.Set != TInputSet::Sweep) {
      EXPECT_GT(Row.AmplitudeMean, 0.2);
      EXPECT_LT(Row.AmplitudeMean, 0.3);
    }
    if (Row.Cancellations > 0) {
      EXPECT_LE(Row.CancellationMax, 0.5);
    }
  }
}

template <class P>
bool IsPowerOfTwo(P V)
{
  int Exponent;
  return std::fabs(std::frexp(V, &Exponent)) == 0.5;
}

// Input by input: one value further from the exact sum is one ULP more, except from a power
// of two, where the step may lead into the binade whose spacing is twice the exact value's ULP.
TYPED_TEST(AccuracyRunTest, OneValueOffIsExactlyOneUlpMore)
{
  using P = TypeParam;
  const TAccuracySubject<P> Exact = {"CorrectlyRounded", CorrectlyRounded<P>, false};
  const TAccuracySubject<P> Off = {"OneValueOff", OneValueOff<P>, false};
  std::size_t Compared = 0;
  for (TInputSet Set : AllInputSets) {
    SCOPED_TRACE(InputSetName(Set));
    for (const TAccuracyCase<P>& Case : PrepareAccuracyCases<P>(Set, 100, Seed)) {
      if (Case.Cancellation) continue;
      const TAccuracyRow ExactRow = MeasureAccuracy<P>(Exact, Set, std::span(&Case, 1));
      const TAccuracyRow OffRow = MeasureAccuracy<P>(Off, Set, std::span(&Case, 1));
      if (!IsPowerOfTwo(Case.Reference.Rounded.Amplitude)) {
        EXPECT_NEAR(OffRow.AmplitudeMax, ExactRow.AmplitudeMax + 1, 1e-12);
        ++Compared;
      }
      if (!IsPowerOfTwo(Case.Reference.Rounded.Phase)) {
        EXPECT_NEAR(OffRow.PhaseMax, ExactRow.PhaseMax + 1, 1e-12);
        ++Compared;
      }
    }
  }
  EXPECT_GT(Compared, 500u);
}

TYPED_TEST(AccuracyRunTest, AFixedWrongAnswerShowsAHugeErrorAndTheInputThatReproducesIt)
{
  using P = TypeParam;
  const TAccuracySubject<P> Subject = {"FixedWrongAnswer", FixedWrongAnswer<P>, false};
  const TInputSet Sweep[] = {TInputSet::Sweep};
  const auto Rows = RunAccuracy<P>(std::span(&Subject, 1), Sweep, 500, Seed);
  ASSERT_EQ(Rows.size(), 1u);
  const TAccuracyRow& Row = Rows[0];
  EXPECT_GT(Row.AmplitudeMax, 1e15);
  EXPECT_GT(Row.PhaseMax, 1e6);
  ASSERT_EQ(Row.WorstInput.size(), 4u);

  // Read back, the printed input is one of the set and gives the row's largest error.
  TPolarOf<P> X, Y;
  P* const Fields[] = {&X.Amplitude, &X.Phase, &Y.Amplitude, &Y.Phase};
  for (int I = 0; I < 4; ++I) *Fields[I] = static_cast<P>(std::strtold(Row.WorstInput[I].c_str(), nullptr));
  const auto Inputs = GenerateInputs<P>(TInputSet::Sweep, 500, Seed);
  EXPECT_TRUE(std::any_of(Inputs.begin(), Inputs.end(), [&](const TInputPair<P>& Pair) {
    return Pair.X.Amplitude == X.Amplitude && Pair.X.Phase == X.Phase && Pair.Y.Amplitude == Y.Amplitude &&
           Pair.Y.Phase == Y.Phase;
  }));
  const TPolarSumReference<P> Reference = PolarSumReference<P>(X, Y);
  EXPECT_EQ(std::max(ErrorInUlps<P>(1, Reference.Amplitude.get()), ErrorInUlps<P>(1, Reference.Phase.get())),
            std::max(Row.AmplitudeMax, Row.PhaseMax));
}

// (1, 0) + (1, π - t) has |Z| = 2 sin(t/2) ≈ t: below a thousandth of the operands for
// t = 0.0009 and π's rounding, above it for t = 0.0011.
TYPED_TEST(AccuracyRunTest, CancellationsAreCountedApartFromTheHeadlineFigures)
{
  using P = TypeParam;
  const P Pi = std::numbers::pi_v<P>;
  std::vector<TAccuracyCase<P>> Cases;
  for (P Phase : {Pi, P(Pi - P(0.0009)), P(Pi - P(0.0011)), P(2)})
    Cases.push_back(MakeAccuracyCase<P>({{1, 0}, {1, Phase}}));
  EXPECT_TRUE(Cases[0].Cancellation);
  EXPECT_TRUE(Cases[1].Cancellation);
  EXPECT_FALSE(Cases[2].Cancellation);
  EXPECT_FALSE(Cases[3].Cancellation);

  const TAccuracySubject<P> Subject = {"FixedWrongAnswer", FixedWrongAnswer<P>, false};
  const TAccuracyRow Row = MeasureAccuracy<P>(Subject, TInputSet::Circle, Cases);
  EXPECT_EQ(Row.Inputs, 4u);
  EXPECT_EQ(Row.Cancellations, 2u);
  EXPECT_EQ(Row.Measured, 2u);
  // |Z| ≈ 1e-7 (single) to 5e-20 (extended) for Pi: the answer 1 is off by ULPs beyond 2^20.
  EXPECT_GT(Row.CancellationMax, std::ldexp(1.0, 20));
  const double LargestMeasured = std::max({ErrorInUlps<P>(1, Cases[2].Reference.Mpfr().Amplitude.get()),
                                           ErrorInUlps<P>(1, Cases[3].Reference.Mpfr().Amplitude.get())});
  EXPECT_EQ(Row.AmplitudeMax, LargestMeasured);
  EXPECT_EQ(Row.WorstInput[3], DecimalText(Cases[2].Input.Y.Phase));
}

// On the threads a run starts as on the calling thread: each under the run's control word,
// whose unmasked invalid operation traps, and in its own fault guard; after a fault the next
// calls run under the run's control word and MXCSR again.
TYPED_TEST(AccuracyRunTest, FaultsAreCountedAndTheRunGoesOn)
{
  using P = TypeParam;
  const TInputSet Data[] = {TInputSet::Data};
  const auto Inputs = GenerateInputs<P>(TInputSet::Data, 1000, Seed);
  const auto Large =
      std::count_if(Inputs.begin(), Inputs.end(), [](const TInputPair<P>& Pair) { return Pair.X.Amplitude > 500; });
  ASSERT_GT(Large, 0);
  const std::uint32_t StartMxcsr = GetMxcsr();
  const struct {
    TAccuracySubject<P> Subject;
    std::uint32_t Mxcsr;
  } Cases[] = {{{"TrapsAboveFiveHundred", TrapsAboveFiveHundred<P>, false}, StartMxcsr},
               {{"TrapsAboveFiveHundredWantsFlushToZero", TrapsAboveFiveHundredWantsFlushToZero<P>, false},
                StartMxcsr | 0x8000}};
  for (const auto& Case : Cases) {
    for (unsigned Jobs : {1u, 4u}) {
      SCOPED_TRACE(std::string(Case.Subject.Name) + " " + std::to_string(Jobs));
      SetMxcsr(Case.Mxcsr);
      const auto Rows = RunAccuracy<P>(std::span(&Case.Subject, 1), Data, TAccuracyRange{Seed, 0, 1000}, Jobs);
      const std::uint32_t MxcsrAfter = GetMxcsr();
      SetMxcsr(StartMxcsr);
      EXPECT_EQ(Rows[0].Faults, static_cast<std::size_t>(Large));
      EXPECT_EQ(Rows[0].Measured + Rows[0].Cancellations + Rows[0].Faults, 1000u);
      EXPECT_LE(Rows[0].AmplitudeMax, 0.5);
      EXPECT_EQ(ControlWordWithoutReservedBit(), StartControlWord);
      constexpr std::uint32_t ExceptionFlags = 0x3F;  // raised by the run's arithmetic, as anywhere
      EXPECT_EQ(MxcsrAfter & ~ExceptionFlags, Case.Mxcsr & ~ExceptionFlags);
    }
  }
}

// Uneven parts with faults and huge errors, merged in another order than
// their own, give exactly the rows of the whole.
TYPED_TEST(AccuracyRunTest, RowsOfPartsMergeIntoTheRowsOfTheWhole)
{
  using P = TypeParam;
  const TAccuracySubject<P> Subjects[] = {{"TrapsAboveFiveHundred", TrapsAboveFiveHundred<P>, false},
                                          {"FixedWrongAnswer", FixedWrongAnswer<P>, false}};
  const std::size_t Inputs = 700;
  const auto Whole = RunAccuracy<P>(Subjects, AllInputSets, Inputs, Seed);
  std::vector<TAccuracyRow> Merged;
  for (std::size_t Part : {3, 1, 2}) {
    const auto Rows = RunAccuracy<P>(Subjects, AllInputSets, ShardRange(Seed, Inputs, Part, 3), 2);
    if (Merged.empty()) {
      Merged = Rows;
      continue;
    }
    for (std::size_t R = 0; R < Rows.size(); ++R) MergeAccuracyRow(Merged[R], Rows[R]);
  }
  EXPECT_EQ(ExactText(Merged), ExactText(Whole));
  EXPECT_GT(Whole[0].Faults, 0u);
}

TEST(AccuracyRunTest, ShardsAreDisjointAndCoverEveryInput)
{
  const std::pair<std::size_t, std::size_t> Cases[] = {{10, 3}, {1000, 7}, {5, 8}, {1, 1}, {10'000'000, 7}};
  for (const auto& [Inputs, Shards] : Cases) {
    std::size_t Next = 0;
    for (std::size_t Shard = 1; Shard <= Shards; ++Shard) {
      const TAccuracyRange Range = ShardRange(Seed, Inputs, Shard, Shards);
      ASSERT_EQ(Range.First, Next) << Inputs << " " << Shard << "/" << Shards;
      EXPECT_LE(Range.Count, Inputs / Shards + 1);
      Next += Range.Count;
    }
    EXPECT_EQ(Next, Inputs) << Inputs << "/" << Shards;
  }
}

// Every error infinite: the worst input is the first, however the threads share the inputs.
TYPED_TEST(AccuracyRunTest, OfEqualErrorsTheFirstInputIsTheWorst)
{
  using P = TypeParam;
  const TAccuracySubject<P> Subject = {"NotANumber", NotANumber<P>, false};
  const TInputSet Data[] = {TInputSet::Data};
  const auto First = GenerateInputs<P>(TInputSet::Data, 1, Seed)[0];
  for (unsigned Jobs : {1u, 4u}) {
    const auto Rows = RunAccuracy<P>(std::span(&Subject, 1), Data, TAccuracyRange{Seed, 0, 2000}, Jobs);
    EXPECT_EQ(Rows[0].AmplitudeMean, std::numeric_limits<double>::infinity());
    EXPECT_EQ(Rows[0].WorstIndex, 0u) << Jobs;
    EXPECT_EQ(Rows[0].WorstInput,
              (std::vector<std::string>{DecimalText(First.X.Amplitude), DecimalText(First.X.Phase),
                                        DecimalText(First.Y.Amplitude), DecimalText(First.Y.Phase)}));
  }
}

// Each thread of a run computes under the caller's x87 control word and MXCSR: a rounding
// mode other than the default gives other figures than the default, the same with one and
// with four jobs.
TEST(AccuracyRunTest, EveryThreadRoundsAsTheCaller)
{
  const TInputSet Circle[] = {TInputSet::Circle};
  const TAccuracyRange Range{Seed, 0, 1500};
  const std::uint32_t StartMxcsr = GetMxcsr();
  const auto Extended = Candidates<TPrecision::Extended>();
  const auto Tov = std::find_if(Extended.begin(), Extended.end(), [](const auto& Candidate) {
    return Candidate.Name == std::string("Vemrix_TOV_IA32_1");
  });
  ASSERT_NE(Tov, Extended.end());
  const TAccuracySubject<long double> X87Candidate = {Tov->Name, Tov->Func, false};
  const TAccuracySubject<double> SsePeer = StdComplexPeer<double>();

  struct TCase {
    const char* Mode;
    std::function<void()> Set, Reset;
    std::function<std::string(unsigned)> Run;
  };
  const TCase Cases[] = {
      {"x87 rmUp", [] { RoundingSelection().Choose(2); }, [] { RoundingSelection().Choose(0); },
       [&](unsigned Jobs) {
         return ExactText(RunAccuracy<long double>(std::span(&X87Candidate, 1), Circle, Range, Jobs));
       }},
      {"MXCSR toward +inf", [&] { SetMxcsr((StartMxcsr & ~0x6000u) | 0x4000u); }, [&] { SetMxcsr(StartMxcsr); },
       [&](unsigned Jobs) { return ExactText(RunAccuracy<double>(std::span(&SsePeer, 1), Circle, Range, Jobs)); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Mode);
    const std::string Nearest = Case.Run(4);
    Case.Set();
    const std::string OneJob = Case.Run(1), FourJobs = Case.Run(4);
    Case.Reset();
    EXPECT_NE(OneJob, Nearest);
    EXPECT_EQ(FourJobs, OneJob);
  }
}

// The candidates that keep every intermediate in the x87 registers and round only the two
// fields of Z to the precision; all others also round intermediates to it.
bool RoundsOnlyItsResults(const std::string& Name)
{
  static const std::set<std::string> Names = {"Vemrix_TOV_IA32_1", "Vemrix_MUN_IA32_2", "Vemrix_MUN_IA32_3",
                                              "Vemrix_MUN_IA32_4", "Vemrix_BEX_IA32_1", "Vemrix_MUN_PAS_1"};
  return Names.contains(Name);
}

template <class P>
std::vector<TAccuracySubject<P>> RegistryCandidates()
{
  std::vector<TAccuracySubject<P>> Subjects;
  for (const auto& Candidate : Candidates<PrecisionOf<P>>())
    Subjects.push_back({Candidate.Name, Candidate.Func, false});
  return Subjects;
}

// On the circle's sums the 80-bit intermediates leave a hair over half an ULP in the results,
// while rounding the intermediates costs whole ULPs. In double, the phase of a sum whose
// imaginary parts cancel is an exception: its ULP shrinks with the phase while the
// intermediates' error does not, so the phase is held to 0.6 ULP only where it is
// well-conditioned (|arg Z| ≥ 0.1 and |Z| ≥ a tenth of the amplitudes' sum).
template <class P>
void ExpectFinalRoundingWithinSixTenthsOnTheCircle(bool PhaseEverywhere)
{
  const auto Subjects = RegistryCandidates<P>();
  const TInputSet Circle[] = {TInputSet::Circle};
  std::size_t FinalRounding = 0;
  for (const TAccuracyRow& Row : RunAccuracy<P>(Subjects, Circle, 3000, Seed)) {
    if (!RoundsOnlyItsResults(Row.Name)) {
      EXPECT_GT(std::max(Row.AmplitudeMax, Row.PhaseMax), 1) << Row.Name;
      continue;
    }
    ++FinalRounding;
    EXPECT_LE(Row.AmplitudeMax, 0.6) << Row.Name;
    EXPECT_GT(Row.AmplitudeMax, 0.45) << Row.Name;
    if (PhaseEverywhere) {
      EXPECT_LE(Row.PhaseMax, 0.6) << Row.Name;
    }
  }
  EXPECT_EQ(FinalRounding, 6u);
  if (PhaseEverywhere) return;

  std::size_t WellConditioned = 0;
  for (const TAccuracyCase<P>& Case : PrepareAccuracyCases<P>(TInputSet::Circle, 3000, Seed)) {
    const TPolarOf<P>& Z = Case.Reference.Rounded;
    if (std::fabs(Z.Phase) < 0.1 || Z.Amplitude < (Case.Input.X.Amplitude + Case.Input.Y.Amplitude) / 10) continue;
    ++WellConditioned;
    for (const TAccuracySubject<P>& Subject : Subjects) {
      if (!RoundsOnlyItsResults(Subject.Name)) continue;
      EXPECT_LE(MeasureAccuracy<P>(Subject, TInputSet::Circle, std::span(&Case, 1)).PhaseMax, 0.6)
          << Subject.Name << " " << Case.Input.X.Amplitude << " " << Case.Input.X.Phase << " " << Case.Input.Y.Amplitude
          << " " << Case.Input.Y.Phase;
    }
  }
  EXPECT_GT(WellConditioned, 2000u);
}

TEST(AccuracyRunTest, OnTheCircleFinalRoundingIsWithinSixTenthsOfAnUlp)
{
  ExpectFinalRoundingWithinSixTenthsOnTheCircle<double>(false);
  ExpectFinalRoundingWithinSixTenthsOnTheCircle<float>(true);
}

}  // namespace
