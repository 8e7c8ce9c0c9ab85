/*
 * Drives RunValidation and ValidateAll with routines and sub-tests that fail at a known point, and
 * checks the report line, lamp, captions and diagnosis they leave. The typed tests run for each
 * type in TPrecisions and replace either the selected routine or the whole suite of sub-tests;
 * what ran is noted in the globals below, which have to be reset before each case. One test lets
 * the real reference pass. The file tests install selection handlers that put a failing routine in
 * place, then check what ValidateAll writes when a file call fails or a stop is requested.
 */
#include "validation/ValidationRuns.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FaultyFileCalls.h"
#include "HandMadeReports.h"
#include "TemporaryDirectory.h"
#include "ValidationTestSupport.h"
#include "report/ReportFile.h"

namespace {

// The base class is the same for every precision. The parameter only selects the precision, and
// because it makes the fixture a dependent type, the typed tests reach its members through this->.
template <class TPolar>
class ValidationRunTest : public TValidationTest {
};

TYPED_TEST_SUITE(ValidationRunTest, TPrecisions);

// Counts the calls of the two failing routines below. They are plain functions used through
// pointers, so the count cannot be captured and lives here; each case sets it to 0 first.
int Calls;

// On its first call it moves its own selection to another item, which makes another routine
// the current one, and then raises: the run must report the name and digit it had before.
template <class TPolar>
void SwitchesSelectionThenRaises(const TPolar&, const TPolar&, TPolar&)
{
  ++Calls;
  FunctionSelection(TPrecisionUnderTest<TPolar>::Precision).Choose(5);
  RaiseInvalidOperation();
}

// Returns normally with a wrong answer, so the run fails by comparison and the diagnosis holds no
// exception message, unlike with the routine above.
template <class TPolar>
void AnswersPhaseMinusOne(const TPolar&, const TPolar&, TPolar& Z)
{
  ++Calls;
  Z = {2, -1};
}

std::string IdleCaptionOf(TPrecision Precision) { return std::string("Validate ") + PrecisionWord(Precision); }

TYPED_TEST(ValidationRunTest, AFailingCandidateGetsAFailedLineARedLampAndItsIdleCaptionBack)
{
  using TUnder = TPrecisionUnderTest<TypeParam>;
  const TPrecision Precision = TUnder::Precision;
  const TRunButton Button = Precision == TPrecision::Extended ? TRunButton::ValidateExtended
                            : Precision == TPrecision::Double ? TRunButton::ValidateDouble
                                                              : TRunButton::ValidateSingle;
  struct TCase {
    const char* What;
    typename TUnder::TFunc Routine;
    std::string Exception;
  };
  const TCase Cases[] = {
      {"raises in its fixed cases", SwitchesSelectionThenRaises<TypeParam>, "Invalid floating point operation"},
      {"returns the phase -1 for 1", AnswersPhaseMinusOne<TypeParam>, ""},
  };
  // Item 0 clears the precision field of the x87 control word (bits 8 and 9) and item 2 puts 10,
  // rounding up, in bits 10 and 11. Together they make the digit 8 in the word 0x1872 expected
  // after the run.
  PrecisionSelection().Choose(0);
  RoundingSelection().Choose(2);
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    FunctionSelection(Precision).Choose(2);
    // Set after Choose, because choosing an item makes that item's routine the current one and
    // would undo this. The selection stays at item 2, counted from 0, so the line must carry the
    // third name, Vemrix_RUV_Pas_3, whichever routine runs.
    TUnder::Selected() = Case.Routine;
    Calls = 0;
    // The cast limits the assignment to the recording part of the view, so that the histories
    // checked below start empty for this case.
    static_cast<TRecordingRunView&>(this->View) = TRecordingRunView();
    TValidationDiagnosis Diagnosis;

    const TReportLine Verdict = RunValidation(Precision, this->Context, &Diagnosis);
    EXPECT_FALSE(Verdict.Passed);
    EXPECT_EQ(Verdict.Reason, ReasonOf(Diagnosis)) << "the verdict carries why";
    ASSERT_TRUE(Verdict.Reason);
    EXPECT_EQ(Verdict.Reason->SubTest, "fixed cases");
    ASSERT_TRUE(this->Report.Entry(this->Report.Count() - 1).Record());
    EXPECT_EQ(*this->Report.Entry(this->Report.Count() - 1).Record(), Verdict) << "the report keeps it with the line";

    // The digit comes from the address of the routine that ran. In the first case that is no
    // longer the current routine when the run ends, so reading name or digit afterwards would give
    // those of item 5.
    EXPECT_EQ(this->Report.AllLines().back(), "Vemrix_RUV_Pas_3\t" + std::string(PrecisionWord(Precision)) + '\t' +
                                                  AlignmentDigit(reinterpret_cast<const void*>(Case.Routine)) +
                                                  "\tFailed");
    EXPECT_EQ(this->View.LampHistory, (std::vector<TColour>{Blue, Red}));
    EXPECT_EQ(this->View.CaptionHistory, (std::vector<std::string>{"Running", IdleCaptionOf(Precision)}));
    EXPECT_EQ(this->View.Captions[Button], IdleCaptionOf(Precision));
    EXPECT_GE(this->View.Repaints, 1);
    EXPECT_EQ(Calls, 1) << "the first fixed case ends the run; no later sub-test runs";
    EXPECT_EQ(Diagnosis.SubTest, TSubTest::FixedCases);
    EXPECT_EQ(Diagnosis.ExceptionMessage, Case.Exception);
    // A fault leaves a clean unit under the user's ("Single", "rmUp").
    EXPECT_EQ(X87GetControlWord(), 0x1872);
    EXPECT_TRUE(X87AllRegistersEmpty());

    // The line carries the same reason when the caller asks for no diagnosis of its own.
    FunctionSelection(Precision).Choose(2);
    // The first case's routine moves the selection during its run, so both the item and the
    // routine are set again, in the same order as above.
    TUnder::Selected() = Case.Routine;
    EXPECT_EQ(RunValidation(Precision, this->Context).Reason, ReasonOf(Diagnosis));
    EXPECT_EQ(this->Report.Entry(this->Report.Count() - 1).Record()->Reason, ReasonOf(Diagnosis));
  }
  // Two cases, each run once with a diagnosis and once without, give one line per run.
  EXPECT_EQ(this->Report.Count(), 4);
}

// Stand-ins for the five sub-tests of a precision: each notes that it ran and passes unless
// it is the one chosen to fail. They let every position of the sequence be tested without the
// seconds that a passing sweep takes.
std::vector<TSubTest> SubTestsRun;
std::optional<TSubTest> FailingSubTest;

bool RunsAndPassesUnlessChosen(TSubTest SubTest)
{
  SubTestsRun.push_back(SubTest);
  // An empty FailingSubTest differs from every sub-test, so then all of them pass.
  return SubTest != FailingSubTest;
}

// Each instantiation is a function of its own that already knows which sub-test it stands for; the
// suite passes it nothing but the diagnosis, which it leaves alone.
template <TSubTest SubTest>
bool StandIn(TValidationDiagnosis*)
{
  return RunsAndPassesUnlessChosen(SubTest);
}

// This sub-test also takes the run context, so it cannot be an instance of StandIn.
bool ControlWordStandIn(TRunContext&, TValidationDiagnosis*)
{
  return RunsAndPassesUnlessChosen(TSubTest::ControlWord);
}

class TStandInSuiteScope {
 public:
  explicit TStandInSuiteScope(TPrecision Precision) : Precision(Precision), Saved(ValidationSuite(Precision))
  {
    ValidationSuite(Precision) = {StandIn<TSubTest::FixedCases>, StandIn<TSubTest::Sweep>, StandIn<TSubTest::Overflow>,
                                  ControlWordStandIn, StandIn<TSubTest::Mxcsr>};
  }
  ~TStandInSuiteScope() { ValidationSuite(Precision) = Saved; }

 private:
  TPrecision Precision;
  TValidationSuite Saved;
};

TYPED_TEST(ValidationRunTest, TheFirstSubTestThatFailsEndsTheSequenceAndTheRunFails)
{
  const TPrecision Precision = TPrecisionUnderTest<TypeParam>::Precision;
  TStandInSuiteScope StandIns(Precision);
  const std::vector<TSubTest> Order = {TSubTest::FixedCases, TSubTest::Sweep, TSubTest::Overflow, TSubTest::ControlWord,
                                       TSubTest::Mxcsr};
  // Failing goes one past the last index on purpose: the extra pass, with Failing = 5, is the one
  // in which no sub-test fails.
  for (size_t Failing = 0; Failing <= Order.size(); ++Failing) {
    const bool NoneFails = Failing == Order.size();
    SCOPED_TRACE(NoneFails ? std::string("none fails") : "failing: " + std::string(SubTestName(Order[Failing])));
    FailingSubTest = NoneFails ? std::nullopt : std::optional<TSubTest>(Order[Failing]);
    SubTestsRun.clear();
    TValidationDiagnosis Diagnosis;

    EXPECT_EQ(RunValidation(Precision, this->Context, &Diagnosis).Passed, NoneFails);

    // With Failing = 2 the first three must have run, and nothing after them; with Failing = 5,
    // min(6, 5) asks for all five.
    EXPECT_EQ(SubTestsRun, std::vector<TSubTest>(Order.begin(), Order.begin() + std::min(Failing + 1, Order.size())));
    EXPECT_EQ(Diagnosis.SubTest, Order[std::min(Failing, Order.size() - 1)]);
    EXPECT_TRUE(this->Report.AllLines().back().ends_with(NoneFails ? "\tPassed" : "\tFailed"))
        << this->Report.AllLines().back();
    EXPECT_EQ(this->View.Lamp(), NoneFails ? Green : Red);
  }
}

using ValidationRunOfTheReferenceTest = TValidationTest;

TEST_F(ValidationRunOfTheReferenceTest, PassesEveryCheckAndLeavesTheUsersSettings)
{
  SseSupported = true;
  RoundingSelection().Choose(1);
  // Both words are read after the rounding is chosen, so the checks at the end compare with the
  // user's setting and not with the start state.
  const uint16_t UsersWord = X87GetControlWord();
  const uint32_t UsersMxcsr = GetMxcsr();
  TValidationDiagnosis Diagnosis;

  const TReportLine Verdict = RunValidation(TPrecision::Extended, Context, &Diagnosis);
  EXPECT_TRUE(Verdict.Passed);
  EXPECT_EQ(Verdict.Reason, std::nullopt) << "a pass has no reason to give";

  EXPECT_EQ(Report.AllLines(),
            std::vector<std::string>{std::string("Vemrix_RUV_Pas_1\tExtended\t") +
                                     AlignmentDigit(reinterpret_cast<const void*>(Vemrix_RUV_Pas_1E)) + "\tPassed"});
  EXPECT_EQ(View.LampHistory, (std::vector<TColour>{Blue, Green}));
  EXPECT_EQ(View.Captions[TRunButton::ValidateExtended], "Validate Extended");
  EXPECT_EQ(Waits.size(), 12u) << "all five sub-tests ran";
  EXPECT_EQ(Diagnosis.SubTest, TSubTest::Mxcsr);
  EXPECT_EQ(PrecisionSelection().Index(), 2);
  EXPECT_EQ(RoundingSelection().Index(), 1);
  EXPECT_EQ(X87GetControlWord(), UsersWord);
  EXPECT_EQ(GetMxcsr(), UsersMxcsr);
}

// Validate All's file step under every failed system call. The selection handlers put a
// routine in place that fails the first fixed case, so that the 38 runs take no time.
class ValidateAllFileTest : public TValidationTest {
 protected:
  void SetUp() override
  {
    TValidationTest::SetUp();
    // The handler runs whenever an item is chosen, so each candidate that ValidateAll selects gets
    // the failing routine, whatever its name.
    ExtendedFunctionSelection().SetHandler([] { VemrixFuncE = AnswersPhaseMinusOne<TPolarComplexE>; });
    DoubleFunctionSelection().SetHandler([] { VemrixFuncD = AnswersPhaseMinusOne<TPolarComplexD>; });
    SingleFunctionSelection().SetHandler([] { VemrixFuncS = AnswersPhaseMinusOne<TPolarComplexS>; });
    Context.ValidationFileName = (Directory / "Vemrix_2.0.0_Validation_Test.txt").string();
    Context.SectionHeader = [](const std::string& Job) { return HandMadeHeader(Job); };
  }
  void TearDown() override
  {
    // The selections outlive the fixture; with these handlers left in place, later tests would get
    // the failing routine for every item.
    ExtendedFunctionSelection().SetHandler(SelectExtendedFunction);
    DoubleFunctionSelection().SetHandler(SelectDoubleFunction);
    SingleFunctionSelection().SetHandler(SelectSingleFunction);
    TValidationTest::TearDown();
  }
  const TTemporaryDirectory Directory{"validate-all-file"};
};

TEST_F(ValidateAllFileTest, ANameTheSectionCannotGoToStopsTheRunBeforeTheFirstCandidate)
{
  // A directory under the file's own name makes the write fail for every user, whereas missing
  // write permission would not stop root.
  std::filesystem::create_directory(Context.ValidationFileName);
  try {
    ValidateAll(Context);
    ADD_FAILURE() << "no error raised";
  } catch (const TFileError& Error) {
    EXPECT_EQ(std::string(Error.what()), "Cannot write file \"" + Context.ValidationFileName + "\": Is a directory");
  }
  EXPECT_EQ(Report.Count(), 0);
  EXPECT_EQ(View.CaptionHistory, std::vector<std::string>{});
}

TEST_F(ValidateAllFileTest, AStopEndsTheRunAtTheNextCandidateAndWritesNoSection)
{
  for (int CandidatesBeforeStop : {1, 20}) {
    Report.Clear();
    SelectFirstCandidates();
    // The count comes from the report: with a limit of 1 the answer turns true once the first
    // candidate has its line. The lambda refers to the loop variable, so it is valid only for this
    // pass and is set anew in the next.
    Context.StopRequested = [&] { return Report.Count() >= CandidatesBeforeStop; };
    ValidateAll(Context);
    EXPECT_EQ(Report.Count(), CandidatesBeforeStop);
    EXPECT_FALSE(std::filesystem::exists(Context.ValidationFileName));
    EXPECT_EQ(View.Captions[TRunButton::ValidateAll], "Validate All");
  }
}

TEST_F(ValidateAllFileTest, AFailureOfAnyFileCallLeavesTheOldBytesOrTheWholeSection)
{
  ValidateAll(Context);
  ASSERT_EQ(Report.Count(), 38);
  EXPECT_TRUE(Report.Line(37).ends_with("\tFailed"));
  // The first run has written one whole section, and these are the old bytes that a failed call
  // must leave in place.
  const std::string Old = ReadWholeFile(Context.ValidationFileName).value_or("");
  ExpectEveryFailedCallLeavesOldBytesOrTheWholeSection(
      Context.ValidationFileName, Old,
      [&](TFileSystemCalls& Calls) {
        // This Calls is the set of file calls handed in for one attempt; it hides the counter of
        // the same name above.
        Context.FileCalls = &Calls;
        // A section holds all lines of the report, not just those of the latest run, so without
        // this each attempt would write a longer one. The expected text is passed as a function
        // because it is built from the lines present when it is called.
        Report.Clear();
        ValidateAll(Context);
      },
      [&] { return HeaderText(HandMadeHeader("validation")) + JoinLinesCrLf(Report.AllLines()) + "\r\n"; });
  EXPECT_EQ(View.Captions[TRunButton::ValidateAll], "Validate All");
}

}  // namespace
