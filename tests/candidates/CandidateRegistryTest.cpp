/*
 * Compares the candidate list of each precision with a table written out by hand, and checks how
 * choosing an item moves the routine variable of that precision. A choice runs a handler that
 * stores the routine in VemrixFuncE, VemrixFuncD or VemrixFuncS, so the tests drive a selection
 * and then read the variable. Selections and variables are shared by the whole process: the
 * fixture puts them back to the first candidate before each of its tests, and the one test that
 * needs untouched variables does its work in a child process. Lookup by name and the alignment
 * digit are checked against fixed cases.
 */
#include "candidates/CandidateRegistry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

#include "candidates/bex/VemrixBEXUnit.h"
#include "candidates/mun/VemrixMUNUnit.h"
#include "candidates/ruv/VemrixRUVUnit.h"
#include "candidates/tov/VemrixTOVUnit.h"

namespace {

// The position of a pair is the item index in the list, so the order of the tables below is tested
// as well as their contents.
template <class TFunc>
using TExpectedList = std::vector<std::pair<std::string, TFunc>>;

// Fourteen items, two more than the narrow lists. Vemrix_RUV_IA32_3 at 5 and Vemrix_MUN_IA32_1 at
// 7 exist only here, which shifts what follows: Vemrix_BEX_PAS_1 is item 13 here and item 11 in
// double and single.
const TExpectedList<TVemrixFuncE> ExpectedExtended = {
    {"Vemrix_RUV_Pas_1", Vemrix_RUV_Pas_1E},   {"Vemrix_RUV_Pas_2", Vemrix_RUV_Pas_2E},
    {"Vemrix_RUV_Pas_3", Vemrix_RUV_Pas_3E},   {"Vemrix_RUV_IA32_1", Vemrix_RUV_IA32_1E},
    {"Vemrix_RUV_IA32_2", Vemrix_RUV_IA32_2E}, {"Vemrix_RUV_IA32_3", Vemrix_RUV_IA32_3E},
    {"Vemrix_TOV_IA32_1", Vemrix_TOV_IA32_1E}, {"Vemrix_MUN_IA32_1", Vemrix_MUN_IA32_1E},
    {"Vemrix_MUN_IA32_2", Vemrix_MUN_IA32_2E}, {"Vemrix_MUN_IA32_3", Vemrix_MUN_IA32_3E},
    {"Vemrix_MUN_IA32_4", Vemrix_MUN_IA32_4E}, {"Vemrix_MUN_PAS_1", Vemrix_MUN_PAS_1E},
    {"Vemrix_BEX_IA32_1", Vemrix_BEX_IA32_1E}, {"Vemrix_BEX_PAS_1", Vemrix_BEX_PAS_1E}};
const TExpectedList<TVemrixFuncD> ExpectedDouble = {
    {"Vemrix_RUV_Pas_1", Vemrix_RUV_Pas_1D},   {"Vemrix_RUV_Pas_2", Vemrix_RUV_Pas_2D},
    {"Vemrix_RUV_Pas_3", Vemrix_RUV_Pas_3D},   {"Vemrix_RUV_IA32_1", Vemrix_RUV_IA32_1D},
    {"Vemrix_RUV_IA32_2", Vemrix_RUV_IA32_2D}, {"Vemrix_TOV_IA32_1", Vemrix_TOV_IA32_1D},
    {"Vemrix_MUN_IA32_2", Vemrix_MUN_IA32_2D}, {"Vemrix_MUN_IA32_3", Vemrix_MUN_IA32_3D},
    {"Vemrix_MUN_IA32_4", Vemrix_MUN_IA32_4D}, {"Vemrix_MUN_PAS_1", Vemrix_MUN_PAS_1D},
    {"Vemrix_BEX_IA32_1", Vemrix_BEX_IA32_1D}, {"Vemrix_BEX_PAS_1", Vemrix_BEX_PAS_1D}};
const TExpectedList<TVemrixFuncS> ExpectedSingle = {
    {"Vemrix_RUV_Pas_1", Vemrix_RUV_Pas_1S},   {"Vemrix_RUV_Pas_2", Vemrix_RUV_Pas_2S},
    {"Vemrix_RUV_Pas_3", Vemrix_RUV_Pas_3S},   {"Vemrix_RUV_IA32_1", Vemrix_RUV_IA32_1S},
    {"Vemrix_RUV_IA32_2", Vemrix_RUV_IA32_2S}, {"Vemrix_TOV_IA32_1", Vemrix_TOV_IA32_1S},
    {"Vemrix_MUN_IA32_2", Vemrix_MUN_IA32_2S}, {"Vemrix_MUN_IA32_3", Vemrix_MUN_IA32_3S},
    {"Vemrix_MUN_IA32_4", Vemrix_MUN_IA32_4S}, {"Vemrix_MUN_PAS_1", Vemrix_MUN_PAS_1S},
    {"Vemrix_BEX_IA32_1", Vemrix_BEX_IA32_1S}, {"Vemrix_BEX_PAS_1", Vemrix_BEX_PAS_1S}};

// Every test starts as the main window leaves the registry after its creation: item 0 shown
// in each list and the three handlers run once.
class CandidateRegistryTest : public testing::Test {
 protected:
  void SetUp() override { SelectFirstCandidates(); }
};

// Only std::runtime_error is caught; an exception of an unrelated type leaves the function and
// fails the calling test.
std::string InvalidSelectionMessage(TSelectionModel& Selection, int Index)
{
  try {
    Selection.Choose(Index);
  } catch (const std::runtime_error& Error) {
    return Error.what();
  }
  // An ordinary text rather than a failure here, so that the caller's comparison shows it beside
  // the message it expected.
  return "nothing raised";
}

TEST(CandidateRegistryStartTest, TheVariablesAreEmptyUntilTheHandlersRunThenEachPointsToRuvPas1)
{
  // A fresh process, so no other test has run a handler yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The block runs in the child and the parent sees only its exit status, so success has to be an
  // explicit exit(0) at the end.
  EXPECT_EXIT(
      {
        const auto Check = [](bool Condition, const char* What) {
          // A failed EXPECT in the child would not change its exit status. Exiting with 1 does,
          // and the text on stderr tells which condition failed.
          if (!Condition) {
            std::fprintf(stderr, "failed: %s\n", What);
            std::exit(1);
          }
        };
        Check(!VemrixFuncE && !VemrixFuncD && !VemrixFuncS, "empty before any handler");
        Check(ExtendedFunctionSelection().Index() == 0 && DoubleFunctionSelection().Index() == 0 &&
                  SingleFunctionSelection().Index() == 0,
              "item 0 shown at start");
        SelectExtendedFunction();
        SelectDoubleFunction();
        SelectSingleFunction();
        Check(VemrixFuncE == Vemrix_RUV_Pas_1E && VemrixFuncD == Vemrix_RUV_Pas_1D && VemrixFuncS == Vemrix_RUV_Pas_1S,
              "Vemrix_RUV_Pas_1 after the handlers");
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

// Walks the list item by item as Validate All and Benchmark All do, checking the item text
// and the routine each step selects.
template <class TFunc>
void WalkTheList(TSelectionModel& Selection, const TExpectedList<TFunc>& Expected, const TFunc& Variable,
                 std::span<const TCandidate<TFunc>> Candidates)
{
  // Both sizes are asserted before the loop because it indexes Expected and Candidates with no
  // further check.
  ASSERT_EQ(Selection.Count(), static_cast<int>(Expected.size()));
  ASSERT_EQ(Candidates.size(), Expected.size());
  for (int Index = 0; Index < Selection.Count(); ++Index) {
    SCOPED_TRACE(Index);
    // For index 0 the fixture has already chosen the item, so the variable still holds what SetUp
    // stored; from index 1 on, each step runs the handler.
    Selection.Choose(Index);
    EXPECT_EQ(Selection.SelectedText(), Expected[Index].first);
    // Variable is a reference to the global, so this reads what the handler has just stored. A
    // parameter passed by value would keep the routine from before the walk.
    EXPECT_EQ(Variable, Expected[Index].second);
    EXPECT_EQ(Candidates[Index].Name, Expected[Index].first);
    EXPECT_EQ(Candidates[Index].Func, Expected[Index].second);
  }
}

TEST_F(CandidateRegistryTest, AFullWalkSelectsEachListedRoutineAndEndsOnBexPas1)
{
  WalkTheList(ExtendedFunctionSelection(), ExpectedExtended, VemrixFuncE, Candidates<TPrecision::Extended>());
  WalkTheList(DoubleFunctionSelection(), ExpectedDouble, VemrixFuncD, Candidates<TPrecision::Double>());
  WalkTheList(SingleFunctionSelection(), ExpectedSingle, VemrixFuncS, Candidates<TPrecision::Single>());
  // The walk leaves each selection on its last item, 13 or 11, and the variables must have stayed
  // there with it.
  EXPECT_EQ(VemrixFuncE, Vemrix_BEX_PAS_1E);
  EXPECT_EQ(VemrixFuncD, Vemrix_BEX_PAS_1D);
  EXPECT_EQ(VemrixFuncS, Vemrix_BEX_PAS_1S);
  for (TPrecision P : AllPrecisions) EXPECT_EQ(FunctionSelection(P).SelectedText(), "Vemrix_BEX_PAS_1");
}

TEST_F(CandidateRegistryTest, Item5IsRuvIa32_3InExtendedButTovIa32_1InTheNarrowLists)
{
  // The same index gives different routines, so an index must not be carried from one precision to
  // another; a name can be.
  ExtendedFunctionSelection().Choose(5);
  DoubleFunctionSelection().Choose(5);
  SingleFunctionSelection().Choose(5);
  EXPECT_EQ(VemrixFuncE, Vemrix_RUV_IA32_3E);
  EXPECT_EQ(VemrixFuncD, Vemrix_TOV_IA32_1D);
  EXPECT_EQ(VemrixFuncS, Vemrix_TOV_IA32_1S);
}

TEST_F(CandidateRegistryTest, ReselectingTheShownItemRunsNoHandler)
{
  DoubleFunctionSelection().Choose(4);
  VemrixFuncD = Vemrix_BEX_PAS_1D;  // a mark the handler would overwrite
  DoubleFunctionSelection().Choose(4);
  EXPECT_EQ(VemrixFuncD, Vemrix_BEX_PAS_1D);
  // A different item does run the handler, which shows that the mark survived because the item was
  // the same and not because the handler had stopped working.
  DoubleFunctionSelection().Choose(5);
  EXPECT_EQ(VemrixFuncD, Vemrix_TOV_IA32_1D);
}

TEST_F(CandidateRegistryTest, NoChosenItemRaisesInvalidFunctionNumberAndKeepsTheVariable)
{
  // Item 3 differs from the item 0 of SetUp, so a variable that was kept can be told from one that
  // was reset.
  ExtendedFunctionSelection().Choose(3);
  EXPECT_EQ(InvalidSelectionMessage(ExtendedFunctionSelection(), -1), "Invalid Function Number");
  // The index changes although the handler raises: from here the selection says -1 while the
  // variable still holds item 3.
  EXPECT_EQ(ExtendedFunctionSelection().Index(), -1);
  EXPECT_EQ(VemrixFuncE, Vemrix_RUV_IA32_1E);

  // The narrow lists run from 0 to 11, so 12 is the first index past the end.
  SingleFunctionSelection().Choose(7);
  EXPECT_EQ(InvalidSelectionMessage(SingleFunctionSelection(), 12), "Invalid Function Number")
      << "one past the last item leaves no item chosen";
  EXPECT_EQ(VemrixFuncS, Vemrix_MUN_IA32_3S);

  EXPECT_EQ(InvalidSelectionMessage(DoubleFunctionSelection(), -1), "Invalid Function Number");
  // The selection is still at -1 from the line before, so the handler raises without a new choice.
  // The variable keeps item 0 from SetUp.
  EXPECT_THROW(SelectDoubleFunction(), std::runtime_error) << "the handler called directly";
  EXPECT_EQ(VemrixFuncD, Vemrix_RUV_Pas_1D);

  ExtendedFunctionSelection().Choose(13);
  EXPECT_EQ(VemrixFuncE, Vemrix_BEX_PAS_1E) << "a valid item selects again";
}

TEST(CandidateLookupTest, FindsNamesOnlyInTheListOfTheirPrecision)
{
  struct TCase {
    TPrecision Precision;
    const char* Name;
    int Index;
  };
  // An index of -1 means the name is not in that list. The lower-case entry shows that the
  // comparison respects case.
  const TCase Cases[] = {{TPrecision::Extended, "Vemrix_RUV_IA32_3", 5},
                         {TPrecision::Double, "Vemrix_RUV_IA32_3", -1},
                         {TPrecision::Single, "Vemrix_MUN_IA32_1", -1},
                         {TPrecision::Extended, "Vemrix_MUN_IA32_1", 7},
                         {TPrecision::Double, "Vemrix_TOV_IA32_1", 5},
                         {TPrecision::Single, "Vemrix_BEX_PAS_1", 11},
                         {TPrecision::Extended, "Vemrix_RUV_Pas_1", 0},
                         {TPrecision::Double, "vemrix_ruv_pas_1", -1},
                         {TPrecision::Single, "", -1}};
  for (const TCase& Case : Cases)
    EXPECT_EQ(FindCandidate(Case.Precision, Case.Name), Case.Index)
        << PrecisionWord(Case.Precision) << " " << Case.Name;
  EXPECT_STREQ(PrecisionWord(TPrecision::Extended), "Extended");
  EXPECT_STREQ(PrecisionWord(TPrecision::Double), "Double");
  EXPECT_STREQ(PrecisionWord(TPrecision::Single), "Single");
  // Addresses are compared, so both ways must reach the same selection object and not merely equal
  // ones.
  EXPECT_EQ(&FunctionSelection(TPrecision::Double), &DoubleFunctionSelection());
  EXPECT_EQ(&FunctionSelection(TPrecision::Single), &SingleFunctionSelection());
}

TEST(AlignmentDigitTest, IsTheAddressModulo16AsOneUpperCaseHexDigit)
{
  // These are plain numbers turned into pointers and are not dereferenced here. 0x100A leaves 10
  // modulo 16, hence 'A'.
  const std::pair<uintptr_t, char> Cases[] = {{0x1000, '0'}, {0x1004, '4'}, {0x100A, 'A'}, {0x7FFF123F, 'F'}};
  for (const auto& [Address, Digit] : Cases) EXPECT_EQ(AlignmentDigit(reinterpret_cast<const void*>(Address)), Digit);
}

TEST_F(CandidateRegistryTest, EveryCandidateStartsAtAMultipleOf4AndTheCurrentDigitIsItsOwn)
{
  TSelectionModel& Selection = ExtendedFunctionSelection();
  for (int Index = 0; Index < Selection.Count(); ++Index) {
    Selection.Choose(Index);
    const char Digit = CurrentAlignmentDigit(TPrecision::Extended);
    EXPECT_EQ(Digit, AlignmentDigit(reinterpret_cast<const void*>(Candidates<TPrecision::Extended>()[Index].Func)));
    // 0, 4, 8 and C are the hex digits divisible by 4, so finding the digit among them is the same
    // as the address being a multiple of 4.
    EXPECT_NE(std::string("048C").find(Digit), std::string::npos) << Selection.SelectedText();
  }
  for (const auto& C : Candidates<TPrecision::Double>())
    EXPECT_NE(std::string("048C").find(AlignmentDigit(reinterpret_cast<const void*>(C.Func))), std::string::npos)
        << C.Name;
  // Item 6 of the narrow list is Vemrix_MUN_IA32_2, and item 10 below is Vemrix_BEX_IA32_1.
  DoubleFunctionSelection().Choose(6);
  EXPECT_EQ(CurrentAlignmentDigit(TPrecision::Double),
            AlignmentDigit(reinterpret_cast<const void*>(Vemrix_MUN_IA32_2D)));
  SingleFunctionSelection().Choose(10);
  EXPECT_EQ(CurrentAlignmentDigit(TPrecision::Single),
            AlignmentDigit(reinterpret_cast<const void*>(Vemrix_BEX_IA32_1S)));
}

}  // namespace
