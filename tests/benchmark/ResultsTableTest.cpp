/*
 * Runs the results-table operations on small reports and checks what they leave behind, then tests
 * the parsing, formatting and spread arithmetic they rest on. Report lines are tab-separated, with
 * name and precision first and a total or a verdict last. Each table case loads lines into a
 * TReportModel, presets a recording view with recognisable old values, applies one operation and
 * compares lines, summary fields, colour and repaints. A final test feeds random lines through the
 * same operations.
 */
#include "benchmark/ResultsTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "RecordingRunView.h"

namespace {

using enum TSummaryField;

// A result line with the given total (the two scores do not matter here).
std::string R(const std::string& Name, const std::string& Precision, const std::string& Total)
{
  return Name + "\t" + Precision + "\t4\t1\t2\t" + Total;
}

// A validation line.
std::string V(const std::string& Name, const std::string& Precision, const std::string& Verdict)
{
  // The verdict stands after the last tab, where a result line has its total, so the operations
  // meet it when they look for a total.
  return Name + "\t" + Precision + "\t4\t" + Verdict;
}

using TSummary = std::map<TSummaryField, std::string>;

// Every summary field as it stood before the operation, with the given ones changed.
TSummary Shown(TSummary Changed)
{
  // Starting every field at "old" makes an unwanted write visible. Shown({}) is thus both the
  // view's state before an operation and the expectation that nothing was written.
  TSummary All;
  for (TSummaryField Field : {Bench1, Bench2, MaxSpreadBenchPercentage, FunctionName, AlignMaxSpreadBenchPercentage,
                              AlignFunctionName1, AlignFunctionName2})
    All[Field] = "old";
  for (const auto& [Field, Text] : Changed) All[Field] = Text;
  return All;
}

// Bench1 and Bench2 belong to both summaries, so whichever spread is written last owns them.
// Initialisation at run time follows the order in the file, so these maps must stay above
// TableCases, which copies them.
const TSummary MaxSpreadCleared = {{Bench1, ""}, {Bench2, ""}, {MaxSpreadBenchPercentage, ""}, {FunctionName, ""}};
const TSummary AlignSpreadCleared = {{Bench1, ""},
                                     {Bench2, ""},
                                     {AlignMaxSpreadBenchPercentage, ""},
                                     {AlignFunctionName1, ""},
                                     {AlignFunctionName2, ""}};

TSummary MaxSpread(const std::string& First, const std::string& Second, const std::string& Percent,
                   const std::string& Key)
{
  return {{Bench1, First}, {Bench2, Second}, {MaxSpreadBenchPercentage, Percent}, {FunctionName, Key}};
}

TSummary AlignSpread(const std::string& First, const std::string& Second, const std::string& Percent,
                     const std::string& Name1, const std::string& Name2)
{
  return {{Bench1, First},
          {Bench2, Second},
          {AlignMaxSpreadBenchPercentage, Percent},
          {AlignFunctionName1, Name1},
          {AlignFunctionName2, Name2}};
}

using TOperation = void (*)(TReportModel&, TRunView&);
// Lambdas without captures convert to plain function pointers, which gives the sorts and the
// spread updates one signature. The sorts get no view, so their cases expect no field, colour or
// repaint to change.
const TOperation ByPrecision = [](TReportModel& Report, TRunView&) { SortResultsByPrecision(Report); };
const TOperation ByTotal = [](TReportModel& Report, TRunView&) { SortResultsByTotal(Report); };
const TOperation Max = [](TReportModel& Report, TRunView& View) { UpdateMaxSpread(Report, View); };
const TOperation Align = [](TReportModel& Report, TRunView& View) { UpdateAlignSpread(Report, View); };
const TOperation Clean = [](TReportModel& Report, TRunView& View) { CleanResults(Report, View); };

// The colour a case expects; Blue is what the field showed before, so it means "not touched",
// and no colour means "back to its design colour".
constexpr std::optional<TColour> Untouched = Blue;
constexpr std::optional<TColour> DesignColour = std::nullopt;

const std::string Pas1 = "Vemrix_RUV_Pas_1";

struct TTableCase {
  const char* What;
  std::vector<std::string> Lines;
  TOperation Operation;
  std::vector<std::string> LinesAfter;
  TSummary SummaryAfter;
  std::optional<TColour> ColourAfter;
  // Two in the case of equal maximum spreads: 200 / 201 and 300 / 301.5 are the same number, and
  // the second pair is painted after the first.
  int Repaints;
};

// A spread is 100 times the difference over the mean: 200 and 206 give 600 / 203 = 2.96.
// UpdateMaxSpread reads at most five characters of the last field, so 123456 becomes 12345 and
// Passed becomes Passe, which counts as 0. It lets a later equal spread replace the shown pair and
// shows even 0.0; UpdateAlignSpread wants a strictly larger one, so the first pair stays and equal
// totals show nothing. Were the sort by total cut to five digits too, 123456 would wrongly go
// before 99999.
const TTableCase TableCases[] = {
    {"spread 0.995 shows as 1.0 in green",
     {R(Pas1, "Double", "200"), R(Pas1, "Double", "202")},
     Max,
     {R(Pas1, "Double", "200"), R(Pas1, "Double", "202")},
     Shown(MaxSpread("200", "202", "1.0", "Vemrix_RUV_Pas_1Double")),
     Green,
     1},
    {"spread 2.955 shows as 3.0 in red",
     {R(Pas1, "Double", "200"), R(Pas1, "Double", "206")},
     Max,
     {R(Pas1, "Double", "200"), R(Pas1, "Double", "206")},
     Shown(MaxSpread("200", "206", "3.0", "Vemrix_RUV_Pas_1Double")),
     Red,
     1},
    {"spread 1.489 shows as 1.5 in yellow",
     {R(Pas1, "Double", "200"), R(Pas1, "Double", "203")},
     Max,
     {R(Pas1, "Double", "200"), R(Pas1, "Double", "203")},
     Shown(MaxSpread("200", "203", "1.5", "Vemrix_RUV_Pas_1Double")),
     Yellow,
     1},
    {"totals 159 and 161: a spread of exactly 1.25 shows as 1.3",
     {R(Pas1, "Double", "159"), R(Pas1, "Double", "161")},
     Max,
     {R(Pas1, "Double", "159"), R(Pas1, "Double", "161")},
     Shown(MaxSpread("159", "161", "1.3", "Vemrix_RUV_Pas_1Double")),
     Yellow,
     1},
    {"totals 3997 and 4003: a spread of 0.15, whose double lies below, shows as 0.2",
     {R(Pas1, "Double", "3997"), R(Pas1, "Double", "4003")},
     Max,
     {R(Pas1, "Double", "3997"), R(Pas1, "Double", "4003")},
     Shown(MaxSpread("3997", "4003", "0.2", "Vemrix_RUV_Pas_1Double")),
     Green,
     1},
    {"only lines with the same name and precision are compared",
     {R(Pas1, "Double", "200"), R(Pas1, "Single", "300"), R("B", "Double", "100"), R(Pas1, "Double", "201")},
     Max,
     {R(Pas1, "Double", "200"), R(Pas1, "Single", "300"), R("B", "Double", "100"), R(Pas1, "Double", "201")},
     Shown(MaxSpread("200", "201", "0.5", "Vemrix_RUV_Pas_1Double")),
     Green,
     1},
    {"the spread reads six-digit totals without their last digit",
     {R("A", "Extended", "123456"), R("A", "Extended", "123459")},
     Max,
     {R("A", "Extended", "123456"), R("A", "Extended", "123459")},
     Shown(MaxSpread("12345", "12345", "0.0", "AExtended")),
     Green,
     1},
    {"the sort by total reads six-digit totals in full",
     {R("A", "Single", "123456"), R("B", "Single", "99999")},
     ByTotal,
     {R("B", "Single", "99999"), R("A", "Single", "123456")},
     Shown({}),
     Untouched,
     0},
    {"a validation line against a result line: the verdict counts as 0",
     {R(Pas1, "Double", "200"), V(Pas1, "Double", "Passed")},
     Max,
     {R(Pas1, "Double", "200"), V(Pas1, "Double", "Passed")},
     Shown(MaxSpread("200", "Passe", "200.0", "Vemrix_RUV_Pas_1Double")),
     Red,
     1},
    {"two verdicts (both 0) have no spread",
     {V("A", "Double", "Passed"), V("A", "Double", "Failed")},
     Max,
     {V("A", "Double", "Passed"), V("A", "Double", "Failed")},
     Shown(MaxSpreadCleared),
     DesignColour,
     0},
    {"equal spreads: the last pair is shown",
     {R("A", "Double", "200"), R("A", "Double", "202"), R("B", "Double", "300"), R("B", "Double", "303")},
     Max,
     {R("A", "Double", "200"), R("A", "Double", "202"), R("B", "Double", "300"), R("B", "Double", "303")},
     Shown(MaxSpread("300", "303", "1.0", "BDouble")),
     Green,
     2},
    {"a report of one line leaves every field",
     {R("A", "Double", "200")},
     Max,
     {R("A", "Double", "200")},
     Shown({}),
     Untouched,
     0},
    {"a report of one line leaves every alignment field",
     {R("A_1a", "Double", "200")},
     Align,
     {R("A_1a", "Double", "200")},
     Shown({}),
     Untouched,
     0},
    {"by precision: Single, Double, Extended become Extended, Double, Single",
     {R("S", "Single", "1"), R("D", "Double", "2"), R("E", "Extended", "3"), R("S2", "Single", "4")},
     ByPrecision,
     {R("E", "Extended", "3"), R("D", "Double", "2"), R("S", "Single", "1"), R("S2", "Single", "4")},
     Shown({}),
     Untouched,
     0},
    {"by precision: a line of another precision stays, and nothing passes it",
     {R("S", "Single", "1"), R("E", "Extended", "2"), R("Q", "Quad", "3"), R("D", "Double", "4"),
      R("E2", "Extended", "5")},
     ByPrecision,
     {R("E", "Extended", "2"), R("S", "Single", "1"), R("Q", "Quad", "3"), R("E2", "Extended", "5"),
      R("D", "Double", "4")},
     Shown({}),
     Untouched,
     0},
    {"by total: ascending within a precision, equal totals keep their order",
     {R("x", "Double", "250"), R("y", "Double", "240"), R("z", "Double", "260"), R("w", "Double", "240")},
     ByTotal,
     {R("y", "Double", "240"), R("w", "Double", "240"), R("x", "Double", "250"), R("z", "Double", "260")},
     Shown({}),
     Untouched,
     0},
    {"by total: lines of different precisions are never exchanged",
     {R("x", "Extended", "250"), R("y", "Double", "240"), R("z", "Single", "230")},
     ByTotal,
     {R("x", "Extended", "250"), R("y", "Double", "240"), R("z", "Single", "230")},
     Shown({}),
     Untouched,
     0},
    {"by total: validation lines go after the measured lines of their precision, in their order",
     {V("a", "Double", "Passed"), R("b", "Double", "300"), V("c", "Double", "Failed"), R("d", "Double", "9999"),
      R("e", "Double", "200"), V("f", "Single", "Passed"), R("g", "Single", "100")},
     ByTotal,
     {R("e", "Double", "200"), R("b", "Double", "300"), R("d", "Double", "9999"), V("a", "Double", "Passed"),
      V("c", "Double", "Failed"), R("g", "Single", "100"), V("f", "Single", "Passed")},
     Shown({}),
     Untouched,
     0},
    {"clean results keeps the first line of every key and leaves no pair to show",
     {R("A", "Double", "200"), R("B", "Double", "300"), R("A", "Double", "202"), R("A", "Extended", "250"),
      R("B", "Double", "310"), V("A", "Extended", "Passed")},
     Clean,
     {R("A", "Extended", "250"), R("A", "Double", "200"), R("B", "Double", "300")},
     Shown([] {
       // Bench1 and Bench2 occur in both maps and insert keeps the entries already there; both
       // hold an empty text, so the merge is the same either way.
       TSummary Cleared = MaxSpreadCleared;
       Cleared.insert(AlignSpreadCleared.begin(), AlignSpreadCleared.end());
       return Cleared;
     }()),
     DesignColour,
     0},
    {"alignment variants a to d pair across precisions; e, capitals and other stems do not",
     {R("R_1a", "Extended", "200"), R("R_1e", "Extended", "260"), R("R_1A", "Double", "100"),
      R("R_1B", "Double", "300"), R("S_1c", "Double", "900"), R("R_1b", "Single", "210")},
     Align,
     {R("R_1a", "Extended", "200"), R("R_1e", "Extended", "260"), R("R_1A", "Double", "100"),
      R("R_1B", "Double", "300"), R("S_1c", "Double", "900"), R("R_1b", "Single", "210")},
     Shown(AlignSpread("200", "210", "4.9", "R_1a", "R_1b")),
     Untouched,
     1},
    {"alignment variants with equal spreads: the first pair is shown",
     {R("P_1a", "Double", "200"), R("P_1b", "Double", "202"), R("Q_1c", "Double", "300"), R("Q_1d", "Double", "303")},
     Align,
     {R("P_1a", "Double", "200"), R("P_1b", "Double", "202"), R("Q_1c", "Double", "300"), R("Q_1d", "Double", "303")},
     Shown(AlignSpread("200", "202", "1.0", "P_1a", "P_1b")),
     Untouched,
     1},
    {"alignment variants with equal totals show no spread",
     {R("Vemrix_RUV_IA32_1a", "Double", "200"), R("Vemrix_RUV_IA32_1b", "Double", "200")},
     Align,
     {R("Vemrix_RUV_IA32_1a", "Double", "200"), R("Vemrix_RUV_IA32_1b", "Double", "200")},
     Shown(AlignSpreadCleared),
     Untouched,
     0},
    {"clean results then shows the alignment spread of the surviving variants",
     {R("T_2a", "Double", "100"), R("T_2a", "Double", "150"), R("T_2b", "Double", "110")},
     Clean,
     {R("T_2a", "Double", "100"), R("T_2b", "Double", "110")},
     Shown([] {
       TSummary Expected = MaxSpreadCleared;
       // Assigned rather than inserted, because Bench1 and Bench2 are already present as cleared
       // fields and insert would skip them. The expectation also fixes the order inside
       // CleanResults: clearing the maximum spread must not wipe the alignment pair 100 and 110,
       // whose spread is 1000 / 105 = 9.5.
       for (const auto& Entry : AlignSpread("100", "110", "9.5", "T_2a", "T_2b")) Expected[Entry.first] = Entry.second;
       return Expected;
     }()),
     DesignColour,
     1},
};

TEST(ResultsTableTest, TableOfCases)
{
  for (const TTableCase& Case : TableCases) {
    SCOPED_TRACE(Case.What);
    TReportModel Report;
    for (const std::string& Line : Case.Lines) Report.AppendText(Line);
    TRecordingRunView View;
    // Fields and colour are preset, so whatever an operation skips still reads as old and Blue
    // afterwards. Presetting must not count as a repaint, since many cases expect 0.
    for (const auto& [Field, Text] : Shown({})) View.SetSummaryText(Field, Text);
    View.SetMaxSpreadColour(Blue);
    Case.Operation(Report, View);
    // Order counts here, so the cases with equal totals or equal precisions also check that the
    // sorts are stable.
    EXPECT_EQ(Report.AllLines(), Case.LinesAfter);
    EXPECT_EQ(View.Summary, Case.SummaryAfter);
    EXPECT_EQ(View.MaxSpreadColour, Case.ColourAfter);
    EXPECT_EQ(View.Repaints, Case.Repaints);
  }
}

// The two functions report a miss differently: CharPos gives 0, NthCharPos gives -1. A caller must
// not test one for the other's value.
TEST(ResultsTableTest, CharPosAndNthCharPosCountFromOne)
{
  EXPECT_EQ(CharPos('\t', "ab\tc\td"), 3);
  EXPECT_EQ(CharPos('\t', "abc"), 0);
  EXPECT_EQ(CharPos('\t', ""), 0);
  EXPECT_EQ(NthCharPos("ab\tc\td", '\t', 1), 3);
  EXPECT_EQ(NthCharPos("ab\tc\td", '\t', 2), 5);
  EXPECT_EQ(NthCharPos("ab\tc\td", '\t', 3), -1);
  EXPECT_EQ(NthCharPos("ab\tc\t", '\t', 2), -1) << "the last position is not searched";
  EXPECT_EQ(NthCharPos("", '\t', 1), -1);
  EXPECT_EQ(NthCharPos("a\tb", '\t', 0), -1);
}

// The precision needs a second tab that is not the line's last character, because NthCharPos skips
// that position; so a line ending right after its second tab has none. The name runs to the first
// tab and the last field starts after the last one; without tabs both are the whole line.
TEST(ResultsTableTest, LinesWithFewerThanThreeTabsAreReadWithoutFault)
{
  const struct {
    std::string Line;
    std::string Name, Precision, LastField;
  } Cases[] = {
      {"", "", "", ""},
      {"no tabs", "no tabs", "", "no tabs"},
      {"A\tDouble", "A", "", "Double"},
      {"A\tDouble\t", "A", "", ""},
      {"\t\t", "", "", ""},
      {"A\tDouble\t4\tPassed", "A", "Double", "Passed"},
  };
  for (const auto& Case : Cases) {
    const TReportLineFields Fields = ParseReportLine(Case.Line);
    EXPECT_EQ(Fields.Name, Case.Name) << Case.Line;
    EXPECT_EQ(Fields.Precision, Case.Precision) << Case.Line;
    EXPECT_EQ(Fields.LastField, Case.LastField) << Case.Line;
  }
  EXPECT_EQ(ParseReportLine("A").VariantStem(), "");
}

TEST(ResultsTableTest, NumbersAreReadAndWrittenWithTheDecimalSeparatorOfTheSettings)
{
  EXPECT_EQ(ParseDecimal("243", '.'), 243.0);
  EXPECT_EQ(ParseDecimal("-1.5e2", '.'), -150.0);
  EXPECT_EQ(ParseDecimal("+2,5", ','), 2.5);
  EXPECT_EQ(ParseDecimal(".5", '.'), 0.5);
  // The whole text has to be a finite number in the given notation. With a comma as separator 1.5
  // is refused, and so are surrounding blanks, hexadecimal, an exponent without digits and 1e999,
  // which lies beyond the range of a double. The empty result, unlike a 0, tells the caller that
  // there was no number.
  for (const char* NotANumber : {"", "Passed", "Passe", "1.5", "inf", "nan", "0x10", "1e", "-", " 1", "1 ", "1e999"})
    EXPECT_EQ(ParseDecimal(NotANumber, ','), std::nullopt) << NotANumber;
  EXPECT_EQ(FormatPercentage(1.4888, ','), "1,5");
}

// Rounding follows the decimal value a reader sees, not the binary one. Printing 0.15 with one
// decimal straight from its double would give 0.1; here it must give 0.2. The results fit a value
// first taken to nine significant digits, 0.150000000, and then rounded half away from zero.
// 1.2499999 has only eight digits, keeps them all and so stays below the tie.
TEST(ResultsTableTest, PercentagesRoundTheirDecimalTiesAwayFromZero)
{
  const struct {
    double Value;
    const char* Shown;
  } Cases[] = {
      {1.25, "1.3"},   // exact in binary
      {0.15, "0.2"},   // its double lies below 0.15
      {2.675, "2.7"},  // below again, and at a different place
      {0.05, "0.1"},   // its double lies above
      {0.25, "0.3"},
      {9.95, "10.0"},
      {99.95, "100.0"},
      {200.0, "200.0"},
      {12.0, "12.0"},
      {1.2499999, "1.2"},
      {0.04, "0.0"},
      {0.0, "0.0"},
      {1e-300, "0.0"},
      {-1.25, "-1.3"},
      {123456789012.0, "123456789000.0"},  // nine significant digits
  };
  for (const auto& Case : Cases) EXPECT_EQ(FormatPercentage(Case.Value, '.'), Case.Shown) << Case.Value;
}

TEST(ResultsTableTest, SpreadsAndColours)
{
  // Doubles are compared exactly, so the order of the arithmetic counts: a rearranged formula may
  // differ in the last bit and fail.
  EXPECT_EQ(SpreadOf(200, 202), 100.0 * 2 / 201);
  EXPECT_EQ(SpreadOf(202, 200), SpreadOf(200, 202));
  EXPECT_EQ(SpreadOf(0, 0), std::nullopt);
  EXPECT_EQ(SpreadOf(5, -5), std::nullopt) << "a mean of 0 has no spread";
  // The limits 1 and 2 belong to the lower colour. The colour follows the unrounded spread, so
  // 1.0000001 is yellow although it would be shown as 1.0.
  EXPECT_EQ(SpreadColour(1.0), Green);
  EXPECT_EQ(SpreadColour(1.0000001), Yellow);
  EXPECT_EQ(SpreadColour(2.0), Yellow);
  EXPECT_EQ(SpreadColour(2.0000001), Red);
}

// Arbitrary lines, as a fuzzer would make them: the operations must neither fault nor lose a
// line, and the sorts only reorder.
TEST(ResultsTableTest, ArbitraryLinesAreNeitherLostNorAFault)
{
  // The fixed seed gives every run the same lines, so a failure can be repeated.
  std::mt19937 Random(20261222);
  // The mixture reaches the arithmetic as well as the parsing: 5 with -5 has a mean of 0, and 100
  // times 9e307 no longer fits a double. Tabs and empty pieces can produce lines with missing
  // fields.
  const std::string Pieces[] = {"\t",    "Extended", "Double", "Single", "A_1a", "A_1b", "0",     "-5", "5",
                                "9e307", "-9e307",   "1e-99",  "Passed", ",",    ".",    "99999", "x",  ""};
  for (int Round = 0; Round < 200; ++Round) {
    TReportModel Report;
    const int Count = Random() % 8;
    for (int L = 0; L < Count; ++L) {
      std::string Line;
      for (int P = Random() % 7; P > 0; --P) Line += Pieces[Random() % std::size(Pieces)];
      Report.AppendText(Line);
    }
    std::vector<std::string> Before = Report.AllLines();
    TRecordingRunView View;
    SortResultsByPrecision(Report);
    SortResultsByTotal(Report);
    UpdateMaxSpread(Report, View);
    UpdateAlignSpread(Report, View);
    std::vector<std::string> After = Report.AllLines();
    // Sorting both copies takes the order out of the comparison but keeps duplicates, so a line
    // lost, doubled or altered by the sorts or the spread updates still fails.
    std::sort(Before.begin(), Before.end());
    std::sort(After.begin(), After.end());
    ASSERT_EQ(After, Before);
    // Comes after the comparison because it drops lines with a repeated key; what remains to check
    // is that the report never grows.
    CleanResults(Report, View);
    ASSERT_LE(Report.Count(), Count);
  }
}

}  // namespace
