// Validate All over the 38 candidates, twice: about two minutes.
#include "validation/ValidationRuns.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "HandMadeReports.h"
#include "TemporaryDirectory.h"
#include "ValidationTestSupport.h"
#include "candidates/RoutineTable.h"
#include "report/ReportFile.h"

namespace {

namespace fs = std::filesystem;

// Fails the first fixed case at once: (1, 1) + (1, 1) gives the phase -1.
void AnswersPhaseMinusOne(const TPolarComplexE&, const TPolarComplexE&, TPolarComplexE& Z) { Z = {2, -1}; }

// The item of the extended list that the test puts this failing routine in.
constexpr int FailingItem = 1;

// Verdicts that do not depend on the processor: every extended candidate, and in the double
// and single lists those that keep every intermediate in the x87 registers, agree with the
// reference exactly in the sweep, and nothing else they do differs from one x87 to another.
bool PassesOnEveryProcessor(const std::string& NameAndPrecision)
{
  const std::string Name = NameAndPrecision.substr(0, NameAndPrecision.find('\t'));
  return NameAndPrecision.ends_with("\tExtended") || Contains(RoundOnlyTheResults, Name);
}

class ValidateAllTest : public TValidationTest {
 protected:
  void SetUp() override
  {
    TValidationTest::SetUp();
    Context.ValidationFileName = (Directory / "Vemrix_2.0.0_Validation_Test.txt").string();
    Context.SectionHeader = [this](const std::string& Job) {
      ++Sections;
      return HandMadeHeader(Job, "section " + std::to_string(Sections));
    };
    SseSupported = true;
    ExtendedFunctionSelection().SetHandler([] {
      SelectExtendedFunction();
      if (ExtendedFunctionSelection().Index() == FailingItem) VemrixFuncE = AnswersPhaseMinusOne;
    });
  }
  void TearDown() override
  {
    ExtendedFunctionSelection().SetHandler(SelectExtendedFunction);
    TValidationTest::TearDown();
  }

  // The names in list order, extended list first, with their precision words.
  static std::vector<std::string> CandidatesInListOrder()
  {
    std::vector<std::string> Names;
    const auto Add = [&Names](TPrecision Precision, auto List) {
      for (const auto& Candidate : List) Names.push_back(std::string(Candidate.Name) + '\t' + PrecisionWord(Precision));
    };
    Add(TPrecision::Extended, Candidates<TPrecision::Extended>());
    Add(TPrecision::Double, Candidates<TPrecision::Double>());
    Add(TPrecision::Single, Candidates<TPrecision::Single>());
    return Names;
  }

  // A validation line without its digit and verdict.
  static std::string NameAndPrecision(const std::string& Line)
  {
    return Line.substr(0, Line.find('\t', Line.find('\t') + 1));
  }

  const TTemporaryDirectory Directory{"validate-all"};
  int Sections = 0;
};

TEST_F(ValidateAllTest, ValidatesEveryCandidateInListOrderAndAppendsOneSectionPerRun)
{
  ReportFileLines = {"left over from a benchmark"};

  ValidateAll(Context);

  const std::vector<std::string> FirstLines = Report.AllLines();
  ASSERT_EQ(FirstLines.size(), 38u);
  const std::vector<std::string> Expected = CandidatesInListOrder();
  for (size_t I = 0; I < FirstLines.size(); ++I) {
    EXPECT_EQ(NameAndPrecision(FirstLines[I]), Expected[I]);
    const std::string Verdict = FirstLines[I].substr(FirstLines[I].rfind('\t') + 1);
    if (I == FailingItem)
      EXPECT_EQ(FirstLines[I], std::string("Vemrix_RUV_Pas_2\tExtended\t") +
                                   AlignmentDigit(reinterpret_cast<const void*>(AnswersPhaseMinusOne)) + "\tFailed");
    else if (PassesOnEveryProcessor(Expected[I])) EXPECT_EQ(Verdict, "Passed") << FirstLines[I];
    else EXPECT_TRUE(Verdict == "Passed" || Verdict == "Failed") << FirstLines[I];
  }
  const bool LastPassed = FirstLines.back().ends_with("\tPassed");
  EXPECT_EQ(View.Lamp(), LastPassed ? Green : Red) << "the lamp of the last single candidate";
  EXPECT_EQ(View.CaptionHistory.front(), "Running");
  EXPECT_EQ(View.Captions[TRunButton::ValidateAll], "Validate All");
  for (TPrecision Precision : AllPrecisions) EXPECT_EQ(FunctionSelection(Precision).SelectedText(), "Vemrix_BEX_PAS_1");
  EXPECT_EQ(VemrixFuncS, Candidates<TPrecision::Single>().back().Func);
  const std::string FirstSection =
      HeaderText(HandMadeHeader("validation", "section 1")) + JoinLinesCrLf(FirstLines) + "\r\n";
  EXPECT_EQ(ReadWholeFile(Context.ValidationFileName), FirstSection) << "a new file with exactly one section";

  ValidateAll(Context);

  ASSERT_EQ(Report.Count(), 76);
  const std::vector<std::string> AllLines = Report.AllLines();
  const std::vector<std::string> SecondLines(AllLines.begin() + 38, AllLines.end());
  EXPECT_EQ(SecondLines, FirstLines) << "the same candidates give the same lines";
  EXPECT_EQ(
      ReadWholeFile(Context.ValidationFileName),
      FirstSection + HeaderText(HandMadeHeader("validation", "section 2")) + JoinLinesCrLf(Report.AllLines()) + "\r\n");
}

}  // namespace
