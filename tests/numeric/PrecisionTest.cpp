/*
 * Checks the ways from a precision to its word, suffix, types and sizes, and back from a word or a
 * type. The expectations rely on one order, Extended, Double, Single, which AllPrecisions sets and
 * the loops and per-precision values follow. Visiting passes the callback an object whose type
 * carries the precision, so one generic lambda serves all three.
 */
#include "numeric/Precision.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Types map to precisions at compile time, so a wrong mapping stops the build.
static_assert(PrecisionOf<long double> == TPrecision::Extended && PrecisionOf<TRectComplexD> == TPrecision::Double &&
              PrecisionOf<TPolarComplexS> == TPrecision::Single);

TEST(PrecisionTest, AWordNamesAPrecisionInAnyCaseOrOnlyAsWritten)
{
  // A word must match over its whole length: one letter missing or one too many gives nullopt.
  // Capitals count under Exact, which refuses DOUBLE.
  const struct {
    std::string Word;
    TWordCase Case;
    std::optional<TPrecision> Expected;
  } Cases[] = {
      {"Extended", TWordCase::Exact, TPrecision::Extended},
      {"double", TWordCase::Any, TPrecision::Double},
      {"sINGLE", TWordCase::Any, TPrecision::Single},
      {"DOUBLE", TWordCase::Exact, std::nullopt},
      {"Doubl", TWordCase::Any, std::nullopt},
      {"Doubles", TWordCase::Any, std::nullopt},
      {"", TWordCase::Any, std::nullopt},
      {"Quad", TWordCase::Any, std::nullopt},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(ParsePrecision(Case.Word, Case.Case), Case.Expected) << "'" << Case.Word << "'";
}

// What each precision is, as the routines' symbols and the reports name it.
TEST(PrecisionTest, VisitingAPrecisionReachesItsOwnTraits)
{
  const struct {
    TPrecision Precision;
    const char* Word;
    char Suffix;
    // A long double takes 16 bytes of storage here, but its value fills 10; the rest is padding
    // that holds no part of the number.
    size_t FieldBytes, ValueBytes;
  } Expected[] = {{TPrecision::Extended, "Extended", 'E', 16, 10},
                  {TPrecision::Double, "Double", 'D', 8, 8},
                  {TPrecision::Single, "Single", 'S', 4, 4}};
  // An ASSERT, because the loop below indexes Expected with positions in AllPrecisions.
  ASSERT_EQ(std::size(Expected), AllPrecisions.size());
  for (size_t I = 0; I < AllPrecisions.size(); ++I) {
    EXPECT_EQ(AllPrecisions[I], Expected[I].Precision);
    EXPECT_STREQ(PrecisionWord(Expected[I].Precision), Expected[I].Word);
    VisitPrecision(Expected[I].Precision, [&](auto P) {
      EXPECT_EQ(P(), Expected[I].Precision);
      // P() may be a template argument although P is a parameter, because its value comes from its
      // type.
      EXPECT_EQ(TPrecisionTraits<P()>::Suffix, Expected[I].Suffix);
      EXPECT_EQ(sizeof(TFieldOf<decltype(P)>), Expected[I].FieldBytes);
      EXPECT_EQ(sizeof(TPolarOf<decltype(P)>), 2 * Expected[I].FieldBytes);
      EXPECT_EQ(ValueBytes<decltype(P)>, Expected[I].ValueBytes);
    });
  }
  EXPECT_EQ(PrecisionWordList(), "Extended, Double or Single");
  std::vector<TPrecision> Visited;
  ForEachPrecision([&](auto P) { Visited.push_back(P()); });
  EXPECT_EQ(Visited, std::vector(AllPrecisions.begin(), AllPrecisions.end()));
}

TEST(PrecisionTest, APerPrecisionValueIsReachedByItsPrecision)
{
  TPerPrecision<int> Values;
  // Indexes count from 0, so Extended gets 1 and Single gets 3.
  for (TPrecision Precision : AllPrecisions) Values[Precision] = static_cast<int>(PrecisionIndex(Precision)) + 1;
  EXPECT_EQ(Values[TPrecision::Extended], 1);
  EXPECT_EQ(Values[TPrecision::Single], 3);
  // The outer parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(std::vector(Values.begin(), Values.end()), (std::vector{1, 2, 3}));
}

}  // namespace
