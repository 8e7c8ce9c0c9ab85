// Report files of two and three machines compared: totals, ratios and geometric means against
// numbers worked out here, the choice of sections, labels and verdict changes.
#include <gtest/gtest.h>

#include <cmath>

#include "HandMadeReports.h"
#include "compare/MachineComparison.h"

namespace {

using TState = TMeasurement::TState;
constexpr TPrecision E = TPrecision::Extended, D = TPrecision::Double;

// The sections are written out as report text and parsed again, so these tests start from what a
// real file would give. The tag in the path becomes the machine's label.
TReportFile Benchmark(const std::string& Tag, std::vector<THandMadeSection> Sections)
{
  return ParseReportFile("runs/Vemrix_2.0.0_Benchmark_" + Tag + ".txt", HandMadeReport(Sections));
}

// For the usual case of one section with default header values. The vector's type is spelled out
// so that the call goes to the overload above.
TReportFile Benchmark(const std::string& Tag, std::vector<std::string> Lines)
{
  THandMadeSection Section;
  Section.Lines = std::move(Lines);
  return Benchmark(Tag, std::vector<THandMadeSection>{Section});
}

// The processor can be set because it decides which machine a validation file joins when several
// benchmark files share its tag.
TReportFile Validation(const std::string& Tag, std::vector<std::string> Lines,
                       const std::string& Cpu = THandMadeSection().Cpu)
{
  return HandMadeFile("runs/Vemrix_2.0.0_Validation_" + Tag + ".txt", {"validation", Cpu, std::move(Lines)});
}

// Returns a reference into the comparison, so the comparison must outlive it; on a temporary, use
// the result within the same statement. A missing row throws, which GoogleTest reports as a
// failure of the test instead of reading a wrong row.
const TComparedRow& Row(const TComparison& Comparison, TPrecision Precision, const std::string& Name)
{
  for (const TComparedRow& Row : Comparison.Rows)
    if (Row.Precision == Precision && Row.Name == Name) return Row;
  throw std::runtime_error("no row " + Name);
}

std::string Named(std::string Stem, int Number) { return Stem += std::to_string(Number); }

// Keeps the order of the rows, so a comparison with a list checks the sorting as well as the
// contents.
std::vector<std::string> Names(const TComparison& Comparison)
{
  std::vector<std::string> Names;
  for (const TComparedRow& Row : Comparison.Rows)
    Names.push_back(std::string(PrecisionWord(Row.Precision)) + " " + Row.Name);
  return Names;
}

std::vector<std::string> Labels(const TComparison& Comparison)
{
  std::vector<std::string> Labels;
  for (const TComparedMachine& Machine : Comparison.Machines) Labels.push_back(Machine.Label);
  return Labels;
}

// Dothan is the baseline: A 100, B 200, C failed in Extended, A 300 in Double; Yonah measured
// C in its second run.
std::vector<TReportFile> TwoMachines()
{
  return {Benchmark("Dothan", {ResultLine("A", E, 150), ResultLine("A", E, 100), ResultLine("A", E, 200),
                               ResultLine("B", E, 200), FailureLine("C", E), ResultLine("A", D, 300)}),
          Benchmark("Yonah", {ResultLine("B", E, 400), ResultLine("A", E, 50), FailureLine("C", E),
                              ResultLine("C", E, 120), ResultLine("A", D, 150), ResultLine("Z", D, 10)})};
}

TEST(MachineComparisonTest, TwoMachinesGiveTotalsRatiosAndGeometricMeans)
{
  // Without options the first file's machine is the baseline and each file's latest section is
  // used.
  const TComparison Comparison = CompareReportFiles(TwoMachines(), {});
  EXPECT_EQ(Labels(Comparison), (std::vector<std::string>{"Dothan", "Yonah"}));
  EXPECT_EQ(Comparison.Baseline, 0u);
  // Fastest on the baseline first; what it did not measure after, in the order first seen.
  EXPECT_EQ(Names(Comparison),
            (std::vector<std::string>{"Extended A", "Extended B", "Extended C", "Double A", "Double Z"}));

  // The section's fastest of three runs of A, as "Clean Results" keeps it.
  EXPECT_EQ(Row(Comparison, E, "A").Cells[0].Shown, (TMeasurement{TState::Measured, 100}));
  EXPECT_EQ(Row(Comparison, E, "C").Cells[0].Shown, (TMeasurement{TState::Failed, 0}));
  EXPECT_EQ(Row(Comparison, E, "C").Cells[1].Shown, (TMeasurement{TState::Measured, 120}))
      << "a measured run outweighs a failed one";
  EXPECT_EQ(Row(Comparison, D, "Z").Cells[0].Shown, (TMeasurement{TState::Absent, 0}));

  const auto Ratio = [&](TPrecision P, const char* Name, size_t Machine) {
    return Row(Comparison, P, Name).Cells[Machine].Ratio;
  };
  EXPECT_DOUBLE_EQ(Ratio(E, "A", 1).value(), 0.5);
  EXPECT_DOUBLE_EQ(Ratio(E, "B", 1).value(), 2.0);
  // The baseline has a ratio to itself of 1, so it takes part in the table and the means like the
  // others.
  EXPECT_DOUBLE_EQ(Ratio(E, "B", 0).value(), 1.0);
  EXPECT_FALSE(Ratio(E, "C", 1)) << "the baseline's failure has no total to compare with";
  EXPECT_FALSE(Ratio(D, "Z", 1)) << "the baseline has no line of Z";

  const TComparedMachine& Yonah = Comparison.Machines[1];
  EXPECT_DOUBLE_EQ(Yonah.Geomean.ByPrecision[TPrecision::Extended].value(), 1.0);  // sqrt(0.5 * 2)
  EXPECT_DOUBLE_EQ(Yonah.Geomean.ByPrecision[TPrecision::Double].value(), 0.5);
  EXPECT_FALSE(Yonah.Geomean.ByPrecision[TPrecision::Single]);
  // All three shared ratios are pooled. C and Z stay out: neither has a measured total on Dothan.
  EXPECT_NEAR(Yonah.Geomean.All.value(), std::cbrt(0.5 * 2.0 * 0.5), 1e-12);
  EXPECT_DOUBLE_EQ(Comparison.Machines[0].Geomean.All.value(), 1.0);

  EXPECT_EQ(Yonah.Fastest[TPrecision::Extended], "A");
  // The fastest is chosen from the machine's own totals, not from the shared candidates: Z wins
  // with 10 although the baseline has no line of it.
  EXPECT_EQ(Yonah.Fastest[TPrecision::Double], "Z");
  EXPECT_EQ(Comparison.Machines[0].Fastest[TPrecision::Double], "A");
  EXPECT_FALSE(Comparison.Machines[0].Fastest[TPrecision::Single]);
}

TEST(MachineComparisonTest, ThreeMachinesAgainstAChosenBaseline)
{
  std::vector<TReportFile> Files = TwoMachines();
  Files.push_back(Benchmark("Merom", {ResultLine("A", E, 25), ResultLine("B", E, 100), ResultLine("A", D, 600)}));
  TCompareOptions Options;
  Options.Baseline = "Yonah";
  const TComparison Comparison = CompareReportFiles(Files, Options);
  // Machines stay in the order of their files, and choosing a baseline only moves this index. The
  // order of the rows does follow the baseline.
  EXPECT_EQ(Comparison.Baseline, 1u);
  // Yonah's order now: A 50, C 120, B 400 in Extended; Z 10, A 150 in Double.
  EXPECT_EQ(Names(Comparison),
            (std::vector<std::string>{"Extended A", "Extended C", "Extended B", "Double Z", "Double A"}));

  const TComparedMachine &Dothan = Comparison.Machines[0], &Merom = Comparison.Machines[2];
  // Ratios are always the machine's total over the baseline's, here 100 / 50, so a slower machine
  // is above 1 and a faster one below.
  EXPECT_DOUBLE_EQ(Row(Comparison, E, "A").Cells[0].Ratio.value(), 2.0);
  EXPECT_DOUBLE_EQ(Row(Comparison, E, "B").Cells[2].Ratio.value(), 0.25);
  EXPECT_FALSE(Row(Comparison, E, "C").Cells[2].Ratio) << "Merom has no line of C";
  // Dothan: A 100/50, B 200/400 (C failed there); A 300/150 in Double.
  EXPECT_NEAR(Dothan.Geomean.ByPrecision[TPrecision::Extended].value(), std::sqrt(2.0 * 0.5), 1e-12);
  EXPECT_DOUBLE_EQ(Dothan.Geomean.ByPrecision[TPrecision::Double].value(), 2.0);
  EXPECT_NEAR(Dothan.Geomean.All.value(), std::cbrt(2.0 * 0.5 * 2.0), 1e-12);
  // Merom: A 25/50, B 100/400; A 600/150.
  EXPECT_NEAR(Merom.Geomean.ByPrecision[TPrecision::Extended].value(), std::sqrt(0.5 * 0.25), 1e-12);
  EXPECT_DOUBLE_EQ(Merom.Geomean.ByPrecision[TPrecision::Double].value(), 4.0);
  // The mean is the cube root of 0.5, about 0.794: two fast Extended results outweigh the one that
  // takes four times as long in Double.
  EXPECT_NEAR(Merom.Geomean.All.value(), std::cbrt(0.5 * 0.25 * 4.0), 1e-12);
}

TEST(MachineComparisonTest, ZeroTotalsStayOutOfRatiosAndMeans)
{
  // A has its zero on the baseline, where it would be a divisor; B has it on Yonah, where 0 / 100
  // is still a proper ratio.
  const std::vector<TReportFile> Files = {Benchmark("Dothan", {ResultLine("A", E, 0), ResultLine("B", E, 100)}),
                                          Benchmark("Yonah", {ResultLine("A", E, 10), ResultLine("B", E, 0)})};
  const TComparison Comparison = CompareReportFiles(Files, {});
  EXPECT_FALSE(Row(Comparison, E, "A").Cells[1].Ratio);
  EXPECT_DOUBLE_EQ(Row(Comparison, E, "B").Cells[1].Ratio.value(), 0.0);
  // A geometric mean works with logarithms or products, and a zero would spoil either. With B's 0
  // left out and no ratio for A, nothing remains to average, so the mean is empty and not 0.
  EXPECT_FALSE(Comparison.Machines[1].Geomean.ByPrecision[TPrecision::Extended])
      << "a zero cannot enter a geometric mean";
}

TEST(MachineComparisonTest, ChoosesTheSectionsAskedFor)
{
  THandMadeSection First, Second, Third;
  // A runs 100, 110, 105 over the three sections; B is measured, then fails, then is missing. The
  // three choices below thus each give a different answer.
  First.Lines = {ResultLine("A", E, 100), ResultLine("B", E, 50)};
  Second.Lines = {ResultLine("A", E, 110), FailureLine("B", E)};
  Third.Lines = {ResultLine("A", E, 105)};
  const std::vector<TReportFile> Files = {Benchmark("Dothan", {First, Second, Third})};

  TCompareOptions Options;
  EXPECT_EQ(Row(CompareReportFiles(Files, Options), E, "A").Cells[0].Shown.Total, 105);
  Options.Sections = TSectionChoice::Numbered;
  // Section numbers start at 1, as a user would count them.
  Options.SectionNumber = 1;
  EXPECT_EQ(Row(CompareReportFiles(Files, Options), E, "A").Cells[0].Shown.Total, 100);

  Options.Sections = TSectionChoice::All;
  const TComparison All = CompareReportFiles(Files, Options);
  const TComparedCell& A = Row(All, E, "A").Cells[0];
  EXPECT_EQ(A.Shown.Total, 105) << "the latest section's total";
  // One entry for each section in file order. Where a candidate has no line the entry is Absent,
  // so an index always means the same section.
  EXPECT_EQ(A.BySection,
            (std::vector<TMeasurement>{{TState::Measured, 100}, {TState::Measured, 110}, {TState::Measured, 105}}));
  // The range is 110 - 100 = 10, over the middle value of 105, which makes about 9.5 %.
  EXPECT_NEAR(A.SpreadPercent.value(), 100.0 * 10 / 105, 1e-12);
  const TComparedCell& B = Row(All, E, "B").Cells[0];
  EXPECT_EQ(B.BySection, (std::vector<TMeasurement>{{TState::Measured, 50}, {TState::Failed, 0}, {TState::Absent, 0}}));
  EXPECT_FALSE(B.SpreadPercent) << "one measured section has no spread";

  Options.Sections = TSectionChoice::Numbered;
  Options.SectionNumber = 4;
  // The error must be raised and not fall back to another section; ADD_FAILURE catches a call that
  // returns normally.
  try {
    CompareReportFiles(Files, Options);
    ADD_FAILURE() << "section 4 of 3";
  } catch (const TComparisonError& Error) {
    EXPECT_FALSE(Error.OptionsWrong) << "the file lacks it; the options are well formed";
    EXPECT_EQ(std::string(Error.what()), "runs/Vemrix_2.0.0_Benchmark_Dothan.txt has 3 sections, no section 4");
  }
}

// A bench run with repetitions on each machine: each candidate shown by the median of its
// repetitions, and each ratio estimated from all of them, with its interval and its test.
TEST(MachineComparisonTest, RepeatedRunsGiveEachRatioAnIntervalAndATest)
{
  // Report text holds one total for each line, so the repetitions are put in after parsing.
  // RepeatedTotals must have one entry per line in the same order; the empty third entry stands
  // for C, which ran once.
  const auto BenchRun = [](const std::string& Tag, std::vector<int32_t> TotalsOfA, std::vector<int32_t> TotalsOfB) {
    TReportFile File = Benchmark(
        Tag, {ResultLine("A", E, TotalsOfA.front()), ResultLine("B", E, TotalsOfB.front()), ResultLine("C", E, 50)});
    File.Sections[0].RepeatedTotals = {TotalsOfA, TotalsOfB, {}};
    return File;
  };
  const TComparison Comparison =
      CompareReportFiles({BenchRun("kvm", {103, 102, 98, 100, 99, 101, 97}, {200, 202, 198, 201, 199, 200}),
                          BenchRun("ryzen", {110, 112, 108, 111, 109, 113, 107}, {199, 203, 197, 202, 200, 201})},
                         {});
  const TComparedRow &A = Row(Comparison, E, "A"), &B = Row(Comparison, E, "B"), &C = Row(Comparison, E, "C");
  // Sorted, the seven totals run from 97 to 103 with 100 in the middle; the other machine's run
  // from 107 to 113 around 110.
  EXPECT_EQ(A.Cells[0].Shown.Total, 100) << "the median, not the first repetition's 103";
  EXPECT_EQ(A.Cells[1].Shown.Total, 110);
  EXPECT_EQ(A.Cells[0].Repetitions.size(), 7u);
  EXPECT_FALSE(A.Cells[0].RepeatedRatio) << "the baseline is not compared with itself";

  const TRatioEstimate& Slower = A.Cells[1].RepeatedRatio.value();
  EXPECT_NEAR(Slower.Ratio, 1.10, 0.005);
  ASSERT_TRUE(Slower.Interval);
  EXPECT_GT(Slower.Interval->Low, 1.05);
  EXPECT_LT(Slower.Interval->High, 1.15);
  EXPECT_NEAR(Slower.PValue, 2.0 / 3432, 1e-12) << "every repetition above every other: 2 of C(14, 7) orders";
  EXPECT_TRUE(A.Cells[1].RatioSignificant);

  // Both machines' totals of B lie around 200 and overlap, so the interval has 1 inside it and the
  // difference is not significant.
  const TRatioEstimate& Same = B.Cells[1].RepeatedRatio.value();
  EXPECT_LT(Same.Interval->Low, 1);
  EXPECT_GT(Same.Interval->High, 1);
  EXPECT_FALSE(B.Cells[1].RatioSignificant);
  EXPECT_FALSE(C.Cells[1].RepeatedRatio) << "a single run has no repetitions";
  EXPECT_EQ(C.Cells[1].Shown.Total, 50);
}

// The machine's own record comes from its first file's latest section; a whole run of each machine
// counts as the geometric mean of the candidates every run measured on both, and those per-run
// means give the overall ratio its interval.
TEST(MachineComparisonTest, EachMachineKeepsItsHeaderAndItsWholeRunsAreCompared)
{
  // Names the candidates A, B, C by row and gives the file two sections with the same lines. Only
  // the later one gets the repetitions and the processor name of its own, so a value taken from
  // the wrong section shows.
  const auto BenchRun = [](const std::string& Tag, std::vector<std::vector<int32_t>> Totals) {
    std::vector<std::string> Lines;
    for (size_t Row = 0; Row < Totals.size(); ++Row)
      Lines.push_back(ResultLine(std::string(1, char('A' + Row)), E, Totals[Row].front()));
    THandMadeSection Earlier, Latest;
    Earlier.Timestamp = "12/20/26 09:00:00";
    Earlier.Lines = Latest.Lines = Lines;
    Latest.Cpu = Tag + " processor";
    TReportFile File = Benchmark(Tag, {Earlier, Latest});
    File.Sections.back().RepeatedTotals.assign(Totals.begin(), Totals.end());
    return File;
  };
  // Yonah's rounds take 1.1 and 1.2 times Dothan's on A and B: sqrt(1.1 * 1.2) overall. C has a
  // round fewer on Yonah, so it stays out of the whole runs.
  const TComparison Comparison = CompareReportFiles(
      {BenchRun("Dothan", {{100, 101, 99, 100, 102, 98}, {200, 202, 198, 201, 199, 200}, {50, 50, 50, 50, 50, 50}}),
       BenchRun("Yonah", {{110, 111, 109, 110, 112, 108}, {240, 242, 238, 241, 239, 240}, {5, 5, 5, 5, 5}})},
      {});
  const TComparedMachine &Dothan = Comparison.Machines[0], &Yonah = Comparison.Machines[1];
  EXPECT_EQ(Dothan.Processor, "Dothan processor");
  EXPECT_EQ(Dothan.OperatingSystem, HandMadeHeader("benchmark").OsDescription);
  EXPECT_EQ(Dothan.LatestDate, THandMadeSection().Timestamp) << "the latest section's, not the earlier one's";
  // Counts every section the file has, although only the latest one is compared.
  EXPECT_EQ(Dothan.Sections, 2u);

  EXPECT_FALSE(Dothan.RepeatedGeomean) << "the baseline is not compared with itself";
  const TRatioEstimate& Overall = Yonah.RepeatedGeomean.value();
  EXPECT_NEAR(Overall.Ratio, std::sqrt(1.1 * 1.2), 0.005);
  ASSERT_TRUE(Overall.Interval);
  EXPECT_LT(Overall.Interval->Low, Overall.Ratio);
  EXPECT_GT(Overall.Interval->High, Overall.Ratio);
  EXPECT_GT(Overall.Interval->Low, 1.1);
  EXPECT_TRUE(Yonah.RepeatedGeomeanSignificant);

  // Without repetitions, or with one round, there are no whole runs to compare.
  TReportFile Once = BenchRun("Yonah", {{110}, {240}, {5}});
  const TComparison Single =
      CompareReportFiles({BenchRun("Dothan", {{100, 101, 99}, {200, 202, 198}, {50, 50, 50}}), std::move(Once)}, {});
  EXPECT_FALSE(Single.Machines[1].RepeatedGeomean);
}

// With every section shown, three or more measured sections are repetitions; a single section
// is not, nor are sections when only the latest is shown.
TEST(MachineComparisonTest, SectionsShownAllAreRepetitionsFromThreeOn)
{
  // Puts each total into a section of its own. Whether these count as repetitions then depends on
  // the options alone.
  const auto Machine = [](const std::string& Tag, const std::vector<int32_t>& Totals) {
    std::vector<THandMadeSection> Sections;
    for (const int32_t Total : Totals) Sections.emplace_back().Lines = {ResultLine("A", E, Total)};
    return Benchmark(Tag, Sections);
  };
  TCompareOptions All;
  All.Sections = TSectionChoice::All;
  struct TCase {
    std::vector<int32_t> Dothan, Yonah;
    TCompareOptions Options;
    bool Compared, HasInterval, Significant;
  };
  // Three runs against three can be ordered in 20 ways, so the smallest possible p is 2 / 20 = 0.1
  // and never gets below 0.05. The ratio is still estimated, but without an interval. Four against
  // four reach 2 / 70 = 0.029.
  for (const TCase& Case : {
           TCase{{100, 101, 99, 102}, {90, 91, 89, 92}, All, true, true, true},  // p = 2/70
           TCase{{100, 101, 99}, {90, 91, 89}, All, true, false, false},         // p = 2/20 at best
           TCase{{100, 101, 99, 102}, {90, 91, 89, 92}, {}, false, false, false},
           TCase{{100, 101}, {90, 91}, All, false, false, false},
       }) {
    const TComparison Comparison =
        CompareReportFiles({Machine("Dothan", Case.Dothan), Machine("Yonah", Case.Yonah)}, Case.Options);
    const TComparedCell& Yonah = Row(Comparison, E, "A").Cells[1];
    // Adds the totals of the current case to any failure message until the end of this pass of the
    // loop.
    SCOPED_TRACE(testing::PrintToString(Case.Dothan) + " against " + testing::PrintToString(Case.Yonah));
    // ASSERT leaves the test on a mismatch, and the next line skips the cases without a ratio, so
    // the optional is not read when empty.
    ASSERT_EQ(Yonah.RepeatedRatio.has_value(), Case.Compared);
    if (!Case.Compared) continue;
    EXPECT_NEAR(Yonah.RepeatedRatio->Ratio, 0.9, 0.005);
    EXPECT_EQ(Yonah.RepeatedRatio->Interval.has_value(), Case.HasInterval);
    EXPECT_EQ(Yonah.RatioSignificant, Case.Significant);
  }
}

TEST(MachineComparisonTest, ListsTheVerdictsThatDifferBetweenMachines)
{
  // Yonah and Merom have validation files only, and still become machines of the comparison. W has
  // no line on Merom at all.
  const std::vector<TReportFile> Files = {
      Benchmark("Dothan", {ResultLine("X", E, 100)}),
      Validation("Dothan", {VerdictLine("X", E, true), VerdictLine("Y", E, true), VerdictLine("W", D, true)}),
      Validation("Yonah", {VerdictLine("X", E, true), VerdictLine("Y", E, true), VerdictLine("W", D, false),
                           VerdictLine("W", D, true)}),
      Validation("Merom", {VerdictLine("X", E, false), VerdictLine("Y", E, true)}),
  };
  const TComparison Comparison = CompareReportFiles(Files, {});
  // The validation file of Dothan belongs to the machine of its benchmark file.
  EXPECT_EQ(Labels(Comparison), (std::vector<std::string>{"Dothan", "Yonah", "Merom"}));
  EXPECT_EQ(Comparison.Machines[0].Files.size(), 2u);
  EXPECT_TRUE(Comparison.Machines[0].HasTotals && Comparison.Machines[0].HasVerdicts);
  EXPECT_FALSE(Comparison.Machines[1].HasTotals);

  std::vector<std::string> Changed;
  for (const TComparedRow& Row : Comparison.Rows)
    if (Row.VerdictDiffers()) Changed.push_back(Row.Name);
  // X fails on Merom; W fails on Yonah in the first of its two runs; Y passes everywhere.
  EXPECT_EQ(Changed, (std::vector<std::string>{"X", "W"}));
  // One failure among repeated validations makes the verdict a failure, whereas for totals a
  // measured run outweighs a failed one. The comparison is with the value held: an empty optional
  // would not equal false.
  EXPECT_EQ(Row(Comparison, D, "W").Cells[1].Passed, false);
  // No line means no verdict, which is not the same as a failure. W counts as changed because of
  // Dothan and Yonah, not because Merom lacks it.
  EXPECT_EQ(Row(Comparison, D, "W").Cells[2].Passed, std::nullopt);
}

TEST(MachineComparisonTest, LabelsTellApartFilesThatShareATag)
{
  const auto File = [](const std::string& Path, const std::string& Cpu) {
    return HandMadeFile(Path, {"benchmark", Cpu, {ResultLine("A", E, 100)}});
  };
  const TReportFile First = File("one/Vemrix_2.0.0_Benchmark_Dothan.txt", "Pentium M 1.73GHz");
  const TReportFile Second = File("two/Vemrix_2.0.0_Benchmark_Dothan.txt", "Pentium M 2.00GHz");
  const TReportFile Copy = File("three/Vemrix_2.0.0_Benchmark_Dothan.txt", "Pentium M 2.00GHz");
  const TReportFile Renamed = File("mine.txt", "Core 2");
  const TReportFile SecondsValidation = Validation("Dothan", {VerdictLine("A", E, true)}, "Pentium M 1.73GHz");

  // Without a shared tag the tag itself is the label. A file name that carries no tag gives its
  // name without the extension.
  EXPECT_EQ(Labels(CompareReportFiles({First, Renamed}, {})), (std::vector<std::string>{"Dothan", "mine"}));
  // The validation file follows the benchmark file with its processor description.
  EXPECT_EQ(Labels(CompareReportFiles({First, Second, SecondsValidation}, {})),
            (std::vector<std::string>{"Pentium M 1.73GHz", "Pentium M 2.00GHz"}));
  // Labels fall back in steps: tag, then processor, then path. Second and Copy agree in tag and
  // processor, so only these two take their paths, while First is already told apart by its
  // processor.
  EXPECT_EQ(Labels(CompareReportFiles({First, Second, Copy}, {})),
            (std::vector<std::string>{"Pentium M 1.73GHz", "two/Vemrix_2.0.0_Benchmark_Dothan.txt",
                                      "three/Vemrix_2.0.0_Benchmark_Dothan.txt"}));
  TCompareOptions Named;
  // Labels are looked up by the file's path. With one file named by the user the tag is no longer
  // shared, so the other goes back to plain "Dothan".
  Named.Labels = {{"two/Vemrix_2.0.0_Benchmark_Dothan.txt", "Dothan at 2 GHz"}};
  EXPECT_EQ(Labels(CompareReportFiles({First, Second}, Named)),
            (std::vector<std::string>{"Dothan", "Dothan at 2 GHz"}));
}

TEST(MachineComparisonTest, RefusesOptionsThatNameWhatIsNotThere)
{
  const std::vector<TReportFile> Two = TwoMachines();
  struct TCase {
    std::vector<TReportFile> Files;
    TCompareOptions Options;
    std::string Message;
  };
  // Each option set has one thing wrong, and the message is compared in full, since it has to name
  // the label or file at fault. The last case below has default options and gives the same file
  // twice.
  TCompareOptions UnknownBaseline, StrayLabel, SameLabel;
  UnknownBaseline.Baseline = "Merom";
  StrayLabel.Labels = {{"elsewhere.txt", "X"}};
  SameLabel.Labels = {{Two[0].Path, "X"}, {Two[1].Path, "X"}};
  const TCase Cases[] = {
      {Two, UnknownBaseline, "no machine labelled Merom (the labels are: Dothan, Yonah)"},
      {Two, StrayLabel, "a label for elsewhere.txt, which is not among the files compared"},
      {Two, SameLabel,
       "two benchmark files are labelled X: runs/Vemrix_2.0.0_Benchmark_Dothan.txt and "
       "runs/Vemrix_2.0.0_Benchmark_Yonah.txt"},
      {{Two[0], Two[0]}, {}, "runs/Vemrix_2.0.0_Benchmark_Dothan.txt is given twice"},
  };
  for (const TCase& Case : Cases) {
    try {
      CompareReportFiles(Case.Files, Case.Options);
      ADD_FAILURE() << "accepted: " << Case.Message;
    } catch (const TComparisonError& Error) {
      EXPECT_EQ(std::string(Error.what()), Case.Message);
      // The flag separates mistakes in what was asked for from trouble with the files' contents,
      // such as a section that a file lacks.
      EXPECT_TRUE(Error.OptionsWrong);
    }
  }
}

TEST(MachineComparisonTest, RefusesFilesMadeToBlowTheTableUp)
{
  // Every section shown: a thousand sections of one file times the thousand candidates of
  // another exceed what one comparison holds; the latest sections alone do not.
  THandMadeSection Many, One;
  // Each candidate gets an entry for every section, present or not, so the size is a product: 1001
  // candidates times 1 + 1000 sections is 1,002,001, just over the limit. Each file by itself is
  // small.
  for (int Candidate = 0; Candidate < 1001; ++Candidate)
    Many.Lines.push_back(ResultLine(Named("C", Candidate), E, 100));
  One.Lines = {ResultLine("C0", E, 100)};
  const std::vector<TReportFile> Files = {Benchmark("Dothan", std::vector<THandMadeSection>{Many}),
                                          Benchmark("Yonah", std::vector<THandMadeSection>(1000, One))};
  // With the latest sections alone there are only 1001 * 2 = 2002 totals, so the same files are
  // accepted.
  EXPECT_EQ(CompareReportFiles(Files, {}).Rows.size(), 1001u);
  TCompareOptions Options;
  Options.Sections = TSectionChoice::All;
  try {
    CompareReportFiles(Files, Options);
    ADD_FAILURE() << "a comparison of more than " << MaxComparedTotals << " totals";
  } catch (const TComparisonError& Error) {
    EXPECT_FALSE(Error.OptionsWrong);
    EXPECT_EQ(std::string(Error.what()),
              "1001 candidates in 2 machines' sections make more totals than one comparison holds (1000000)");
  }
}

// A bench run's repetitions are totals it holds too: a million of them are refused, and of the
// 150 runs of a candidate kept the ratio of runs takes the latest 100 (here the same as the
// baseline's, after 50 slow ones), so that a file cannot make its pairs unbounded.
TEST(MachineComparisonTest, BoundsTheRepetitionsItTakes)
{
  // The line shows the first total, and the whole list becomes the repetitions of the one
  // candidate.
  const auto BenchRun = [](const std::string& Tag, std::vector<int32_t> Totals) {
    TReportFile File = Benchmark(Tag, {ResultLine("A", E, Totals.front())});
    File.Sections[0].RepeatedTotals = {std::move(Totals)};
    return File;
  };
  // Later starts with 50 runs of 1000 and then repeats the baseline's 100 runs, which lie between
  // 100 and 106. If the slow ones counted, the ratio would come out above 1.
  std::vector<int32_t> Baseline, Later(50, 1000);
  for (int Run = 0; Run < 100; ++Run) Baseline.push_back(100 + Run % 7);
  Later.insert(Later.end(), Baseline.begin(), Baseline.end());
  const TComparison Comparison = CompareReportFiles({BenchRun("kvm", Baseline), BenchRun("ryzen", Later)}, {});
  const TComparedCell& Cell = Row(Comparison, E, "A").Cells[1];
  // The cell keeps all 150 repetitions; the limit applies only to the estimate, whose pairs thus
  // stay at 100 * 100 = 10,000 at most.
  EXPECT_EQ(Cell.Repetitions.size(), 150u);
  EXPECT_DOUBLE_EQ(Cell.RepeatedRatio.value().Ratio, 1.0);
  EXPECT_FALSE(Cell.RatioSignificant);

  // The million repetitions and the baseline's 100 together pass the limit of 1,000,000, although
  // there is only one candidate in one section on each machine.
  EXPECT_THROW(
      CompareReportFiles({BenchRun("kvm", Baseline), BenchRun("ryzen", std::vector<int32_t>(1'000'000, 100))}, {}),
      TComparisonError);
}

TEST(MachineComparisonTest, CarriesEveryFilesProblems)
{
  THandMadeSection Section;
  Section.Lines = {"broken", ResultLine("A", E, 100)};
  std::vector<TReportFile> Files = {ParseReportFile("a.txt", HandMadeReport({Section})),
                                    ParseReportFile("b.txt", "junk\n" + HandMadeReport({Section}))};
  // Problems come in the order of the files, and each names its file. They do not stop the
  // comparison, since the valid line of A is still read.
  EXPECT_EQ(CompareReportFiles(Files, {}).Problems,
            (std::vector<std::string>{"a.txt:3: not a validation, result or failure line: \"broken\"",
                                      "b.txt:4: not a validation, result or failure line: \"broken\""}));
}

}  // namespace
