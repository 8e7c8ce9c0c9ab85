// The sub-tests against small, deliberately faulty routines that exist only here. The full
// sweeps, which take seconds each, are in ValidationSweepTest.cpp.
#include "validation/ValidationSuite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ValidationTestSupport.h"

namespace {

// Runs the validation's sub-tests against small routines that give set answers, change a control
// register or raise an exception, then checks the verdict, the diagnosis and the processor state
// left behind. Each typed test runs once per precision: it installs a routine in the
// selected-function variable and calls a sub-test, which calls the routine back. A routine
// receives only operands and a result, so its instructions and its observations pass through the
// namespace-level variables. These outlive a test, so they have to be set or cleared before the
// call that uses them. The last test is untyped and checks the text made from diagnoses filled in
// by hand.
template <class TPolar>
class ValidationSuiteTest : public TValidationTest {
 protected:
  using TUnder = TPrecisionUnderTest<TPolar>;
  using P = TFieldOf<TPolar>;
  // Widened to long double, so that a factor such as 1 + T / 4 is formed in long double and
  // rounded to the field's type only when the routine stores its answer.
  static constexpr long double T = TUnder::Constants.Tolerance;

  // Nothing is put back here: the fixture's TearDown selects the first candidates again.
  void Select(typename TUnder::TFunc Func) { TUnder::Selected() = Func; }
};

TYPED_TEST_SUITE(ValidationSuiteTest, TPrecisions);

// It has to be a quiet NaN: loading and storing one raises nothing, so the exception comes from
// the sub-test's comparison. A signalling NaN would already trap when the routine narrows it.
constexpr long double NaN = std::numeric_limits<long double>::quiet_NaN();

// ---- Fixed cases ---------------------------------------------------------------------------

// The answers a routine gives to the first fixed case, (1, 1) + (1, 1), and to the second,
// (0, 1) + (2, 3), each field rounded to the routine's type.
TPolarComplexE FirstAnswer, SecondAnswer;

template <class TPolar>
void GivesSetAnswers(const TPolar& X, const TPolar&, TPolar& Z)
{
  // The first operand alone tells the fixed cases apart: its amplitude is 1 in the first and 0 in
  // the second.
  const TPolarComplexE& Answer = X.Amplitude == 0 ? SecondAnswer : FirstAnswer;
  X87Store(Z.Amplitude, Answer.Amplitude);
  X87Store(Z.Phase, Answer.Phase);
}

TYPED_TEST(ValidationSuiteTest, FixedCasesJudgeEachFieldByItsRelativeErrorToTheCandidatesOwnResult)
{
  using TUnder = typename TestFixture::TUnder;
  const long double T = TestFixture::T;
  struct TCase {
    const char* What;
    TPolarComplexE First, Second;
    std::string Outcome;
  };
  // The divisor is the candidate's own result. An amplitude of 2(1 + 4T) gives q = 4T / (1 + 4T),
  // still well above T, while an error of T/4 stays well below it. A phase of 2 instead of 3 gives
  // |2 - 3| / 2 = 0.5, and -1 instead of 1 gives |-2 / -1| = 2. A result of zero makes the
  // division itself trap. Each faulty row spoils one field and leaves the others exact, so the
  // outcome can only come from that field.
  const TCase Cases[] = {
      {"exact results", {2, 1}, {2, 3}, "passed"},
      {"every field off by T/4", {2 * (1 + T / 4), 1 - T / 4}, {2 - 2 * T / 4, 3 * (1 + T / 4)}, "passed"},
      {"amplitude off by 4T", {2 * (1 + 4 * T), 1}, {2, 3}, "failed"},
      {"phase off by 4T in the second case", {2, 1}, {2, 3 * (1 - 4 * T)}, "failed"},
      {"the phase of the zero operand counts", {2, 1}, {2, 2}, "failed"},
      // A negative result gives a negative divisor; its magnitude keeps q positive.
      {"phase -1 instead of 1", {2, -1}, {2, 3}, "failed"},
      {"amplitude -2 instead of 2", {-2, 1}, {2, 3}, "failed"},
      {"amplitude exactly zero", {0, 1}, {2, 3}, "Floating point division by zero"},
      {"phase exactly zero in the second case", {2, 1}, {2, 0}, "Floating point division by zero"},
      {"a NaN amplitude", {NaN, 1}, {2, 3}, "Invalid floating point operation"},
      {"a NaN phase in the second case", {2, 1}, {2, NaN}, "Invalid floating point operation"},
  };
  this->Select(GivesSetAnswers<TypeParam>);
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    FirstAnswer = Case.First;
    SecondAnswer = Case.Second;
    EXPECT_EQ(Outcome([] { return TUnder::FixedCases(); }), Case.Outcome);
  }
}

TYPED_TEST(ValidationSuiteTest, FixedCasesPassTheReferenceOfEachPrecisionAndReportAFailedField)
{
  using TUnder = typename TestFixture::TUnder;
  this->Select(TUnder::ReferenceOfPrecision);
  EXPECT_TRUE(TUnder::FixedCases());

  this->Select(GivesSetAnswers<TypeParam>);
  FirstAnswer = {2, 1};
  // The first case is answered exactly, so the diagnosis must describe the second, recognisable by
  // its X amplitude of 0.
  SecondAnswer = {2, -3};
  TValidationDiagnosis Diagnosis;
  EXPECT_FALSE(TUnder::FixedCases(&Diagnosis));
  EXPECT_EQ(Diagnosis.X.Amplitude, 0);
  EXPECT_EQ(Diagnosis.Y.Phase, 3);
  EXPECT_EQ(Diagnosis.Expected.Phase, 3);
  EXPECT_EQ(Diagnosis.Result.Phase, -3);
  EXPECT_STREQ(Diagnosis.FailedField, "Phase");
  // |(-3 - 3) / -3| = 2, which is exact in every precision.
  EXPECT_EQ(Diagnosis.Quotient, 2);
}

// Under precision "Single" the reference computes with 24-bit significands: its first fixed
// case gives the amplitude 2 - 2^-23 (1.99999988), which only the single tolerance accepts.
TYPED_TEST(ValidationSuiteTest, FixedCasesJudgeTheReferenceUnderTheUsersPrecision)
{
  using TUnder = typename TestFixture::TUnder;
  this->Select(TUnder::ReferenceOfPrecision);
  // The user's precision item is independent of the candidate's type: item 0 shortens the
  // significand even for the double and extended routines. The relative error is then about 2^-24,
  // or 6e-8.
  PrecisionSelection().Choose(0);
  TValidationDiagnosis Diagnosis;
  const bool Single = TUnder::Precision == TPrecision::Single;

  EXPECT_EQ(TUnder::FixedCases(&Diagnosis), Single);

  if (!Single) {
    // The expected value needs exactly 24 significant bits, so it comes out exact even if it is
    // computed while the unit is still set to single precision.
    EXPECT_EQ(Diagnosis.Result.Amplitude, 2 - std::ldexp(1.0L, -23));
    EXPECT_STREQ(Diagnosis.FailedField, "Amplitude");
  }
}

std::vector<uint16_t> ControlWordsSeen;

// Notes the control word it is called under and answers (1, 1), which every judgement of
// sub-tests 1 to 3 rejects at the first call.
template <class TPolar>
void NotesTheControlWord(const TPolar&, const TPolar&, TPolar& Z)
{
  // The reserved bit is left out, so the words compare directly with those in the settings table.
  ControlWordsSeen.push_back(ControlWordWithoutReservedBit());
  Z = {1, 1};
}

TYPED_TEST(ValidationSuiteTest, FixedCasesSweepAndOverflowCallTheCandidateUnderTheUsersSelections)
{
  using TUnder = typename TestFixture::TUnder;
  // Bits 8 and 9 hold the precision and bits 10 and 11 the rounding. Item 1 is encoded as 10,
  // because 01 is not a valid precision code. Items (1, 3) therefore give 10 and 11, the digit E
  // in 0x1E32.
  const struct {
    int Precision, Rounding;
    uint16_t Word;
  } Settings[] = {{0, 2, 0x1832}, {1, 3, 0x1E32}, {2, 1, 0x1732}};
  const struct {
    const char* Name;
    bool (*SubTest)(TValidationDiagnosis*);
  } SubTests[] = {{"fixed cases", TUnder::FixedCases}, {"sweep", TUnder::Sweep}, {"overflow", TUnder::Overflow}};
  this->Select(NotesTheControlWord<TypeParam>);
  for (const auto& Setting : Settings) {
    PrecisionSelection().Choose(Setting.Precision);
    RoundingSelection().Choose(Setting.Rounding);
    for (const auto& SubTest : SubTests) {
      SCOPED_TRACE(testing::Message() << SubTest.Name << " under 0x" << std::hex << Setting.Word);
      ControlWordsSeen.clear();
      // A default argument does not carry over to a call through a function pointer, so the null
      // diagnosis is passed explicitly.
      EXPECT_FALSE(SubTest.SubTest(nullptr));
      // Comparing with a one-element vector checks two things: the word in force, and that the
      // sub-test stopped after the first rejected answer.
      EXPECT_EQ(ControlWordsSeen, std::vector<uint16_t>{Setting.Word});
    }
  }
}

// ---- Overflow ------------------------------------------------------------------------------

template <class TPolar>
void MasksOverflowAndReturnsInfinity(const TPolar& X, const TPolar& Y, TPolar& Z)
{
  const uint16_t ControlWord = X87GetControlWord();
  // Bit 3 masks the overflow exception, so the unit delivers infinity instead of trapping. For the
  // narrower types the sum still fits a register and overflows only in the store, so the mask has
  // to cover both steps.
  X87LoadControlWord(ControlWord | 0x0008);
  X87Store(Z.Amplitude, static_cast<long double>(X.Amplitude) + Y.Amplitude);
  X87Store(Z.Phase, 0);
  // The flags must go before the old control word returns. With overflow unmasked again, a flag
  // still set would raise the exception at a following x87 instruction, and the routine would no
  // longer return normally.
  X87ClearExceptions();
  X87LoadControlWord(ControlWord);
}

template <class TPolar>
void RaisesInvalidOperation(const TPolar&, const TPolar&, TPolar&)
{
  RaiseInvalidOperation();
}

TYPED_TEST(ValidationSuiteTest, OverflowPassesAnyExceptionAndFailsANormalReturn)
{
  using TUnder = typename TestFixture::TUnder;
  this->Select(MasksOverflowAndReturnsInfinity<TypeParam>);
  TValidationDiagnosis Diagnosis;
  EXPECT_FALSE(TUnder::Overflow(&Diagnosis));
  EXPECT_TRUE(std::isinf(Diagnosis.Result.Amplitude));
  EXPECT_EQ(Diagnosis.X.Amplitude, TUnder::Constants.OverflowAmplitude);

  this->Select(RaisesInvalidOperation<TypeParam>);
  // An invalid operation counts as a pass just as an overflow does: the sub-test asks only that
  // the call does not return.
  EXPECT_TRUE(TUnder::Overflow());

  // The reference overflows, its registers in use; the trap leaves a clean unit under the
  // user's settings.
  PrecisionSelection().Choose(0);
  RoundingSelection().Choose(2);
  this->Select(TUnder::ReferenceOfPrecision);
  EXPECT_TRUE(TUnder::Overflow());
  // The reserved bit 6 reads back as set: 0x1832 | 0x0040 = 0x1872.
  EXPECT_EQ(X87GetControlWord(), 0x1872) << "(\"Single\", \"rmUp\") as read back";
  EXPECT_TRUE(X87AllRegistersEmpty());
}

// ---- x87 control word ----------------------------------------------------------------------

uint16_t FlippedBit;
std::pair<int, int> FlipUnder;  // the precision and rounding items; -1 for every item

template <class TPolar>
void FlipsAControlWordBit(const TPolar&, const TPolar&, TPolar& Z)
{
  Z = {0, 0};
  // The items are read during the call, so they are those of the combination being tested, not the
  // user's. A -1 matches every item.
  const bool Flip = (FlipUnder.first < 0 || FlipUnder.first == PrecisionSelection().Index()) &&
                    (FlipUnder.second < 0 || FlipUnder.second == RoundingSelection().Index());
  // The exclusive or changes the bit whichever way it stood: in 0x1372, flipping 0x0001 sets a bit
  // and flipping 0x1000 clears one. Using OR would leave a bit that is already set unchanged, and
  // nothing would be detected.
  if (Flip) X87LoadControlWord(X87GetControlWord() ^ FlippedBit);
}

std::vector<uint16_t> SeenControlWords;

template <class TPolar>
void CollectsTheControlWord(const TPolar&, const TPolar&, TPolar& Z)
{
  Z = {0, 0};
  // The word is kept as read back, reserved bit included, so the expected words must contain that
  // bit too.
  SeenControlWords.push_back(X87GetControlWord());
}

TYPED_TEST(ValidationSuiteTest, ControlWordStepsThroughTheTwelveCombinationsAndRestoresTheUsersItems)
{
  using TUnder = typename TestFixture::TUnder;
  // Items that differ from those of the last combination, (2, 3), so that leaving the last
  // combination in force would be noticed.
  PrecisionSelection().Choose(1);  // "Double"
  RoundingSelection().Choose(2);   // "rmUp"
  const uint16_t UsersWord = X87GetControlWord();
  SeenControlWords.clear();
  this->Select(CollectsTheControlWord<TypeParam>);

  EXPECT_TRUE(TUnder::ControlWord(this->Context));

  std::vector<uint16_t> Expected;
  std::vector<std::string> Steps;
  // The mask clears both fields and leaves 0x1072. Items (1, 1) add 0x0200 and 0x0400, which makes
  // 0x1672. The precision loop is the outer one because the rounding changes fastest.
  for (uint16_t Precision : {0b00, 0b10, 0b11})
    for (uint16_t Rounding : {0b00, 0b01, 0b10, 0b11})
      Expected.push_back((0x1372 & 0xF0FF) | Precision << 8 | Rounding << 10);
  for (int P = 0; P < 3; ++P)
    for (int R = 0; R < 4; ++R) {
      const std::string Items = ' ' + std::to_string(P) + ' ' + std::to_string(R);
      Steps.insert(Steps.end(), {"repaint" + Items, "wait" + Items});
    }
  EXPECT_EQ(SeenControlWords, Expected);
  EXPECT_EQ(this->Steps, Steps) << "each combination is shown, then waited under";
  // The durations are only recorded by the fixture's sleep function, so the twelve seconds do not
  // pass.
  EXPECT_EQ(this->Waits, std::vector<std::chrono::milliseconds>(12, std::chrono::milliseconds(1000)));
  EXPECT_EQ(this->View.Repaints, 12);
  EXPECT_EQ(PrecisionSelection().Index(), 1);
  EXPECT_EQ(RoundingSelection().Index(), 2);
  EXPECT_EQ(X87GetControlWord(), UsersWord);
  // The standing word is compared with the reserved bit added, because the word read from the unit
  // always carries it.
  EXPECT_EQ(StandingControlWord | ReservedControlWordBit, UsersWord);
}

TYPED_TEST(ValidationSuiteTest, ControlWordFailsOnAnyChangedBitAndShowsTheUsersItemsAfterwards)
{
  using TUnder = typename TestFixture::TUnder;
  struct TCase {
    uint16_t Bit;
    bool InSelectedFields;  // in the precision or rounding field, which the user's items rewrite
  };
  const TCase Cases[] = {{0x0001, false}, {0x0020, false}, {0x0100, true}, {0x0800, true}, {0x1000, false}};
  this->Select(FlipsAControlWordBit<TypeParam>);
  FlipUnder = {-1, -1};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << "bit 0x" << std::hex << Case.Bit);
    PrecisionSelection().Choose(1);
    RoundingSelection().Choose(2);
    const uint16_t UsersWord = X87GetControlWord();
    // The view counts across cases, so the count restarts for each.
    this->View.Repaints = 0;
    FlippedBit = Case.Bit;
    TValidationDiagnosis Diagnosis;
    EXPECT_FALSE(TUnder::ControlWord(this->Context, &Diagnosis));
    EXPECT_EQ(this->View.Repaints, 1) << "it fails under the first combination";
    EXPECT_EQ(Diagnosis.Before ^ Diagnosis.After, Case.Bit);
    EXPECT_EQ(PrecisionSelection().Index(), 1);
    EXPECT_EQ(RoundingSelection().Index(), 2);
    // Choosing the user's items rewrites only their own fields: any other change stays.
    EXPECT_EQ(X87GetControlWord(), Case.InSelectedFields ? UsersWord : UsersWord ^ Case.Bit);
    // Choosing items would not remove a stray bit such as 0x1000, so the whole word is reloaded
    // first. Otherwise the bit would enter the next case's UsersWord.
    X87LoadControlWord(StartControlWord);
    PrecisionSelection().Choose(2);
    RoundingSelection().Choose(0);
  }

  // A change under the last combination only is found there.
  FlipUnder = {2, 3};
  FlippedBit = 0x0004;
  this->Waits.clear();
  TValidationDiagnosis Diagnosis;
  EXPECT_FALSE(TUnder::ControlWord(this->Context, &Diagnosis));
  EXPECT_EQ(Diagnosis.PrecisionItem, 2);
  EXPECT_EQ(Diagnosis.RoundingItem, 3);
  // The failing combination is waited under as well, which makes twelve. The earlier cases
  // recorded waits too, hence the clearing above.
  EXPECT_EQ(this->Waits.size(), 12u);
}

template <class TPolar>
void RaisesUnderDoubleAndRoundingDown(const TPolar&, const TPolar&, TPolar& Z)
{
  Z = {0, 0};
  // This is the sixth combination: four under item 0, then (1, 0) and (1, 1).
  if (PrecisionSelection().Index() == 1 && RoundingSelection().Index() == 1) RaiseInvalidOperation();
}

TYPED_TEST(ValidationSuiteTest, AnExceptionInsideTheControlWordTestLeavesItsCombinationInForce)
{
  using TUnder = typename TestFixture::TUnder;
  // The user's rounding item differs from the one under which the routine raises, so a restored
  // selection could not be mistaken for the one left in force.
  RoundingSelection().Choose(3);
  this->Select(RaisesUnderDoubleAndRoundingDown<TypeParam>);
  EXPECT_EQ(Outcome([this] { return TUnder::ControlWord(this->Context); }), "Invalid floating point operation");
  EXPECT_EQ(PrecisionSelection().Index(), 1);
  EXPECT_EQ(RoundingSelection().Index(), 1);
  EXPECT_EQ(X87GetControlWord(), 0x1672) << "(\"Double\", \"rmDown\") as read back";
  EXPECT_EQ(StandingControlWord | ReservedControlWordBit, 0x1672);
}

// ---- MXCSR ---------------------------------------------------------------------------------

std::vector<uint32_t> SeenMxcsr;

template <class TPolar>
void CollectsMxcsr(const TPolar&, const TPolar&, TPolar& Z)
{
  SeenMxcsr.push_back(GetMxcsr());
  Z = {0, 0};
}

uint32_t FlagSetUnder;  // a setting bit under which the routine leaves a flag; 0: always

template <class TPolar>
void LeavesThePrecisionFlag(const TPolar&, const TPolar&, TPolar& Z)
{
  Z = {0, 0};
  // Bit 5 is the precision flag. Flags in MXCSR are sticky, so it is still set when the sub-test
  // reads the register after the call.
  if (FlagSetUnder == 0 || (GetMxcsr() & FlagSetUnder)) SetMxcsr(GetMxcsr() | 0x0020);
}

template <class TPolar>
void DividesByZeroOnSse(const TPolar&, const TPolar&, TPolar& Z)
{
  float Quotient = 1;
  const float Zero = 0;
  // Written as volatile assembly so that the compiler neither folds the division nor drops its
  // unused result. With the exception masked, it would yield infinity and set a flag instead of
  // trapping.
  asm volatile("divss %1, %0" : "+x"(Quotient) : "x"(Zero));
  Z = {0, 0};
}

TYPED_TEST(ValidationSuiteTest, MxcsrCallsUnderEachSettingAndRestoresMxcsrOnEveryWayOut)
{
  using TUnder = typename TestFixture::TUnder;
  const uint32_t Users = GetMxcsr();
  // It differs from the usual 0x1F80, so a register merely reset to that default would not pass
  // for a restored one.
  const uint32_t Distinct = 0x1F80 | 0x6000;  // every exception masked, rounding toward zero
  SetMxcsr(Distinct);

  this->Select(CollectsMxcsr<TypeParam>);
  SeenMxcsr.clear();
  SseSupported = false;
  EXPECT_TRUE(TUnder::Mxcsr());
  EXPECT_TRUE(SeenMxcsr.empty()) << "without SSE the candidate is not called";

  SseSupported = true;
  EXPECT_TRUE(TUnder::Mxcsr());
  ASSERT_EQ(SeenMxcsr.size(), 65536u);
  // The call number supplies the setting once its low seven bits are cleared, so 128 consecutive
  // calls share each one: calls 384 to 511 all run under 0x0180.
  for (uint32_t I = 0; I < 65536; ++I)
    if (SeenMxcsr[I] != (I & 0xFF80)) FAIL() << "call " << I << " saw MXCSR 0x" << std::hex << SeenMxcsr[I];
  EXPECT_EQ(GetMxcsr(), Distinct);

  this->Select(LeavesThePrecisionFlag<TypeParam>);
  // The first call whose setting contains 0x8000 is call 0x8000 itself, so in both rounds the
  // number of the failing call equals the setting.
  for (const uint32_t Setting : {0u, 0x8000u}) {
    FlagSetUnder = Setting;
    TValidationDiagnosis Diagnosis;
    EXPECT_FALSE(TUnder::Mxcsr(&Diagnosis));
    EXPECT_EQ(Diagnosis.Call, static_cast<int>(Setting)) << "the first call under the setting";
    EXPECT_EQ(Diagnosis.Before, Setting);
    EXPECT_EQ(Diagnosis.After, Setting | 0x0020);
    EXPECT_EQ(GetMxcsr(), Distinct);
  }

  // Call 0 runs with every SSE exception unmasked: the division traps.
  this->Select(DividesByZeroOnSse<TypeParam>);
  EXPECT_EQ(Outcome([] { return TUnder::Mxcsr(); }), "Floating point division by zero");
  EXPECT_EQ(GetMxcsr(), Distinct);
  SetMxcsr(Users);
}

// ---- Sweep failures ------------------------------------------------------------------------

// A routine that gives the sweep's own reference result, except at the first combination
// whose reference phase has the chosen sign, where it spoils one field by a relative 4T.
enum class TSpoiledSign { Positive, Negative };
TSpoiledSign SpoiledSign;
const char* SpoiledField;
bool SpoilWithNaN;
bool Spoiled;
TPolarComplexE SpoiledX, SpoiledY;

template <class TPolar>
void SpoilsOneCombination(const TPolar& X, const TPolar& Y, TPolar& Z)
{
  using TUnder = TPrecisionUnderTest<TPolar>;
  Z = SweepReference(X, Y);
  // A phase of zero matches neither sign and is never chosen.
  const bool SignMatches = SpoiledSign == TSpoiledSign::Negative ? Z.Phase < 0 : Z.Phase > 0;
  // Once one combination is spoiled, the rest get the reference result, so a failure can only come
  // from that one.
  if (Spoiled || !SignMatches) return;
  Spoiled = true;
  SpoiledX = {X.Amplitude, X.Phase};
  SpoiledY = {Y.Amplitude, Y.Phase};
  // Compared as a string, because comparing the pointers would depend on whether equal literals
  // share an address.
  auto& Field = std::string(SpoiledField) == "Phase" ? Z.Phase : Z.Amplitude;
  const long double Factor = 1 + 4 * static_cast<long double>(TUnder::Constants.Tolerance);
  X87Store(Field, SpoilWithNaN ? NaN : Field * Factor);
}

TYPED_TEST(ValidationSuiteTest, SweepFailsAtTheOneSpoiledCombinationWhateverTheSignOfTheReferencePhase)
{
  using TUnder = typename TestFixture::TUnder;
  struct TCase {
    TSpoiledSign Sign;
    const char* Field;
  };
  const TCase Cases[] = {
      {TSpoiledSign::Positive, "Phase"}, {TSpoiledSign::Negative, "Phase"}, {TSpoiledSign::Negative, "Amplitude"}};
  this->Select(SpoilsOneCombination<TypeParam>);
  SpoilWithNaN = false;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << Case.Field << (Case.Sign == TSpoiledSign::Negative ? ", negative" : ", positive")
                                    << " reference phase");
    SpoiledSign = Case.Sign;
    SpoiledField = Case.Field;
    Spoiled = false;
    TValidationDiagnosis Diagnosis;
    EXPECT_FALSE(TUnder::Sweep(&Diagnosis));
    // Without a spoiled combination, SpoiledX and SpoiledY would be left from an earlier case, and
    // the comparisons below would mean nothing.
    ASSERT_TRUE(Spoiled);
    EXPECT_STREQ(Diagnosis.FailedField, Case.Field);
    EXPECT_EQ(BitsOf(Diagnosis.X.Amplitude), BitsOf(SpoiledX.Amplitude));
    EXPECT_EQ(BitsOf(Diagnosis.X.Phase), BitsOf(SpoiledX.Phase));
    EXPECT_EQ(BitsOf(Diagnosis.Y.Amplitude), BitsOf(SpoiledY.Amplitude));
    EXPECT_EQ(BitsOf(Diagnosis.Y.Phase), BitsOf(SpoiledY.Phase));
    EXPECT_EQ(Diagnosis.Expected.Phase < 0, Case.Sign == TSpoiledSign::Negative);
    // The exact quotient is 4T / (1 + 4T), slightly under 4T. The bound of 3T leaves room for that
    // and for the rounding of the spoiled field.
    EXPECT_GT(Diagnosis.Quotient, 3 * TestFixture::T);
  }

  // A NaN meets the signalling comparison.
  SpoilWithNaN = true;
  SpoiledField = "Phase";
  // Cleared again so that the routine spoils once more. SpoiledSign still holds Negative from the
  // last case.
  Spoiled = false;
  EXPECT_EQ(Outcome([] { return TUnder::Sweep(); }), "Invalid floating point operation");
}

// ---- Diagnosis text ------------------------------------------------------------------------

TEST(ValidationDiagnosisTest, TheReasonNamesTheSubTestTheValuesAndTheFinding)
{
  // The fractions are sums of powers of two, so their decimal text is exact. The quotient is
  // printed as given, not recomputed: these phases would give 0.25 / 0.25 = 1.
  TValidationDiagnosis Sweep;
  Sweep.SubTest = TSubTest::Sweep;
  Sweep.HasInputs = Sweep.HasResult = true;
  Sweep.X = {0.5L, 1e18L};
  Sweep.Y = {0.125L, 0.25L};
  Sweep.Expected = {2, -0.5L};
  Sweep.Result = {2, -0.25L};
  Sweep.FailedField = "Phase";
  Sweep.Quotient = 0.5L;
  Sweep.Tolerance = 0.25L;
  EXPECT_EQ(ReasonOf(Sweep), (TFailureReason{"reference sweep",
                                             "X = (0.5, 1000000000000000000), "
                                             "Y = (0.125, 0.25): reference (2, -0.5), candidate (2, -0.25); "
                                             "Phase q = 0.5 exceeds T = 0.25"}));

  // No inputs are marked as present, so the text gives the combination and the two register words
  // but no operands.
  TValidationDiagnosis Word;
  Word.SubTest = TSubTest::ControlWord;
  Word.PrecisionItem = 0;
  Word.RoundingItem = 3;
  Word.RegisterChanged = true;
  Word.Before = 0x1C72;
  Word.After = 0x1C73;
  EXPECT_EQ(ReasonOf(Word), (TFailureReason{"x87 control word",
                                            "under (Single, rmTruncate); the call changed the control word "
                                            "from 0x1C72 to 0x1C73"}));

  TValidationDiagnosis Raised;
  Raised.SubTest = TSubTest::Mxcsr;
  // The setting is derived from the call number: 385 is 0x0181, and clearing the low seven bits
  // leaves 0x0180.
  Raised.Call = 385;
  Raised.ExceptionMessage = "Floating point division by zero";
  EXPECT_EQ(ReasonOf(Raised), (TFailureReason{"MXCSR",
                                              "the exception \"Floating point division by zero\"; "
                                              "call 385, under MXCSR 0x0180"}));

  // SubTest keeps its initial value, which is reported as the fixed cases. HasResult stays unset,
  // so the text says that the candidate did not return instead of showing a result.
  TValidationDiagnosis Fixed;
  Fixed.HasInputs = true;
  Fixed.X = Fixed.Y = {1, 1};
  Fixed.Expected = {2, 1};
  Fixed.ExceptionMessage = "Access violation";
  EXPECT_EQ(ReasonOf(Fixed).Text(),
            "fixed cases failed; the exception \"Access violation\"; "
            "X = (1, 1), Y = (1, 1): expected (2, 1), the candidate did not return");

  TValidationDiagnosis Returned;  // a sub-test that said no and left nothing to show
  Returned.SubTest = TSubTest::Overflow;
  EXPECT_EQ(ReasonOf(Returned), (TFailureReason{"overflow", "the sub-test returned false"}));
}

}  // namespace
