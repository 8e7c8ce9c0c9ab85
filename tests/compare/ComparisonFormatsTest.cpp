// The comparison as text: the JSON object a script reads, CSV rows, and the tables for a
// terminal and for Markdown, with text from other machines' files kept harmless.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "HandMadeReports.h"
#include "compare/ComparisonFormats.h"
#include "output/OutputFormats.h"

namespace {

// Goes through the same two steps for every format: the comparison becomes one document, and
// Render writes that document in the format asked for. No pictures are passed, so these tests see
// text and tables only.
std::string FormatComparison(const TComparison& Comparison, TOutputFormat Format)
{
  return Render(Format, ComparisonDocument(Comparison), {});
}

constexpr TPrecision E = TPrecision::Extended, D = TPrecision::Double;

// Builds a file of one section. The processor is the same default for every file made here, so
// machines are told apart by the tag in the file name unless a test sets labels.
TReportFile File(const std::string& Path, const std::string& Job, std::vector<std::string> Lines)
{
  return HandMadeFile(Path, {Job, THandMadeSection().Cpu, std::move(Lines)});
}

// Dothan and Yonah with benchmark and validation files; Yonah's benchmark file has a broken line.
TComparison Sample(TSectionChoice Sections = TSectionChoice::Latest)
{
  // The ratios to Dothan that the tests below rely on are 0.5 for A and 2.0 for B in Extended, and
  // 0.5 for A in Double. C failed on Dothan, so it has totals to show but no ratio.
  TCompareOptions Options;
  Options.Sections = Sections;
  return CompareReportFiles(
      {File("Vemrix_2.0.0_Benchmark_Dothan.txt", "benchmark",
            {ResultLine("A", E, 100), ResultLine("B", E, 200), FailureLine("C", E), ResultLine("A", D, 300)}),
       File(
           "Vemrix_2.0.0_Benchmark_Yonah.txt", "benchmark",
           {ResultLine("A", E, 50), ResultLine("B", E, 400), "oops", ResultLine("C", E, 120), ResultLine("A", D, 150)}),
       File("Vemrix_2.0.0_Validation_Dothan.txt", "validation", {VerdictLine("A", E, true), VerdictLine("B", E, true)}),
       File("Vemrix_2.0.0_Validation_Yonah.txt", "validation",
            {VerdictLine("A", E, true), VerdictLine("B", E, false)})},
      Options);
}

TEST(ComparisonFormatsTest, JsonHoldsMachinesResultsVerdictChangesAndProblems)
{
  const nlohmann::json Json = nlohmann::json::parse(FormatComparison(Sample(), TOutputFormat::Json));
  ASSERT_EQ(Json["machines"].size(), 2u);
  const nlohmann::json& Yonah = Json["machines"][1];
  EXPECT_EQ(Yonah["label"], "Yonah");
  EXPECT_EQ(Yonah["file"], "Vemrix_2.0.0_Benchmark_Yonah.txt");
  // Only the benchmark section is counted here, although the machine's validation file holds a
  // section too.
  EXPECT_EQ(Yonah["sections"], 1);
  EXPECT_EQ(Yonah["processor"], THandMadeSection().Cpu);
  EXPECT_EQ(Yonah["os"], HandMadeHeader("benchmark").OsDescription);
  EXPECT_EQ(Yonah["latest_date"], THandMadeSection().Timestamp);
  EXPECT_FALSE(Yonah.contains("geomean_runs_ratio")) << "single runs have no interval";
  EXPECT_DOUBLE_EQ(Yonah["geomean_ratio"]["Extended"].get<double>(), 1.0);  // sqrt(0.5 * 2)
  EXPECT_DOUBLE_EQ(Yonah["geomean_ratio"]["Double"].get<double>(), 0.5);
  // A precision without shared candidates keeps its key with a null, so a script can read it
  // without testing for the key first.
  EXPECT_TRUE(Yonah["geomean_ratio"]["Single"].is_null());
  // The overall mean pools the three single ratios, giving 0.794. A mean of the two precision
  // means would give sqrt(1.0 * 0.5) = 0.707 instead.
  EXPECT_NEAR(Yonah["geomean_ratio"]["all"].get<double>(), std::cbrt(0.5 * 2 * 0.5), 1e-12);

  const nlohmann::json& Results = Json["results"];
  ASSERT_EQ(Results.size(), 4u);
  // The whole object is compared, so an extra key would fail here too. Section totals, spreads and
  // ratios of runs must therefore stay out when single runs of the latest section are shown.
  EXPECT_EQ(Results[0], nlohmann::json::parse(R"({"precision": "Extended", "name": "A",
      "totals": {"Dothan": 100, "Yonah": 50}, "ratios": {"Dothan": 1.0, "Yonah": 0.5},
      "verdicts": {"Dothan": "Passed", "Yonah": "Passed"}})"));
  EXPECT_EQ(Results[2]["name"], "C");
  EXPECT_TRUE(Results[2]["totals"]["Dothan"].is_null()) << "a failure line's total is null";
  EXPECT_EQ(Results[2]["totals"]["Yonah"], 120);
  // Yonah has a total for C, but without one on the baseline no machine gets a ratio, not even an
  // entry with null.
  EXPECT_TRUE(Results[2]["ratios"].empty());

  // A is left out because it passed on both machines; only rows whose verdicts differ are listed.
  EXPECT_EQ(Json["verdict_changes"], nlohmann::json::parse(R"([{"precision": "Extended", "name": "B",
      "verdicts": {"Dothan": "Passed", "Yonah": "Failed"}}])"));
  EXPECT_EQ(Json["problems"],
            nlohmann::json::parse(
                R"(["Vemrix_2.0.0_Benchmark_Yonah.txt:5: not a validation, result or failure line: \"oops\""])"));
}

// The page alone lists the machines, says it was made elsewhere, and shows each precision's
// picture under its table's heading; the other forms stay as they were.
TEST(ComparisonFormatsTest, ThePageListsTheMachinesAndPicturesEachPrecisionAboveItsTable)
{
  // Pictures are matched to precisions by position: the first lands under the Extended heading and
  // the second under the Double one.
  const TOutputDocument Document = ComparisonDocument(Sample(), {"<svg id=\"extended\"/>", "<svg id=\"double\"/>", ""});
  const std::string Page = RenderHtml(Document, {});
  for (const char* Part : {"<p class=\"header\">Made by ", "<h2>Machines</h2>",
                           "<th>Processor</th><th>Operating system</th><th>Files</th><th class=\"num\">Sections</th>"
                           "<th>Latest section</th>",
                           "<td>Vemrix_2.0.0_Benchmark_Yonah.txt; Vemrix_2.0.0_Validation_Yonah.txt</td>",
                           "Dothan's total</h2>\n<figure>\n<svg id=\"extended\"/>\n</figure>\n<table",
                           "<h2>Double: totals (lower is faster); ratio = total / Dothan's total</h2>\n<figure>\n"
                           "<svg id=\"double\"/>"})
    EXPECT_NE(Page.find(Part), std::string::npos) << Part;
  EXPECT_LT(Page.find("<h2>Machines</h2>"), Page.find("<h2>Extended: totals"));
  // The search depends on the capital L. The table's own sentence "Figures of the latest section
  // of each file." has a small one and must not count as a match.
  for (const TOutputFormat Format : {TOutputFormat::Table, TOutputFormat::Markdown, TOutputFormat::Json})
    EXPECT_EQ(Render(Format, Document, {}).find("Latest section"), std::string::npos);
}

TEST(ComparisonFormatsTest, TheTableAlignsEachPrecisionAndSumsUpTheMachines)
{
  // The text is compared as a whole, so column widths, blank lines and the order of the parts are
  // all fixed here. The unit comes from TotalUnit, so that its wording can change without touching
  // this test.
  EXPECT_EQ(FormatComparison(Sample(), TOutputFormat::Table),
            "Fastest overall: Yonah, at 0.794 x the baseline's totals; slowest: Dothan (the baseline); "
            "geometric means of the ratios to Dothan over the candidates each shares with it.\n"
            "Verdict changes between machines: Extended B.\n"
            "Figures of the latest section of each file.\n" +
                std::string("Totals: ") + TotalUnit +
                ".\n"
                "\n"
                "Extended: totals (lower is faster); ratio = total / Dothan's total\n"
                "Candidate      Dothan  verdict  Yonah  ratio  verdict\n"
                "A                 100  Passed      50  0.500  Passed\n"
                "B                 200  Passed     400  2.000  Failed\n"
                "C              Failed  -          120      -  -\n"
                "Geomean ratio                          1.000\n"
                "Fastest: A on Dothan; A on Yonah\n"
                "\n"
                "Double: totals (lower is faster); ratio = total / Dothan's total\n"
                "Candidate      Dothan  verdict  Yonah  ratio  verdict\n"
                "A                 300  -          150  0.500  -\n"
                "Geomean ratio                          0.500\n"
                "Fastest: A on Dothan; A on Yonah\n"
                "\n"
                "Geometric mean of the ratios to Dothan, over the candidates each machine shares with it\n"
                "Machine  Extended  Double  Single    All  Sections  File\n"
                "Dothan      1.000   1.000       -  1.000         1  Vemrix_2.0.0_Benchmark_Dothan.txt\n"
                "Yonah       1.000   0.500       -  0.794         1  Vemrix_2.0.0_Benchmark_Yonah.txt\n"
                "\n"
                "Verdicts that differ between machines\n"
                "Precision  Candidate  Dothan  Yonah\n"
                "Extended   B          Passed  Failed\n");
}

TEST(ComparisonFormatsTest, EverySectionsTotalAndTheSpreadWhenAllAreShown)
{
  THandMadeSection First, Second;
  // A is measured in both sections; B has no line in the first and fails in the second. That gives
  // the two marks "- Failed", one for each section in file order.
  First.Lines = {ResultLine("A", E, 100)};
  Second.Lines = {ResultLine("A", E, 110), FailureLine("B", E)};
  TCompareOptions Options;
  Options.Sections = TSectionChoice::All;
  const TComparison Comparison =
      CompareReportFiles({ParseReportFile("m.txt", HandMadeReport({First, Second}))}, Options);
  const std::string Table = FormatComparison(Comparison, TOutputFormat::Table);
  // The spread is the range over the middle of the two totals: (110 - 100) / 105 = 9.5 %. B has no
  // measured total, so its spread is a dash.
  EXPECT_NE(Table.find("Candidate         m  spread\nA           100 110    9.5%\nB          - Failed       -\n"),
            std::string::npos)
      << Table;
  EXPECT_NE(Table.find("Extended: totals (lower is faster)\n"), std::string::npos) << "no ratio to itself: " << Table;
  // The total column holds the latest section's 110. CSV keeps its ratio column, with 1.000000,
  // even for a lone machine, where the table drops it. The last two columns appear because all
  // sections are shown.
  EXPECT_EQ(FormatComparison(Comparison, TOutputFormat::Csv),
            "precision,name,machine,status,total,ratio,verdict,section_totals,spread\n"
            "Extended,A,m,measured,110,1.000000,,100 110,9.524\n"
            "Extended,B,m,failed,,,,- Failed,\n");
  const nlohmann::json Json = nlohmann::json::parse(FormatComparison(Comparison, TOutputFormat::Json));
  EXPECT_EQ(Json["results"][0]["section_totals"]["m"], nlohmann::json::parse("[100, 110]"));
  EXPECT_NEAR(Json["results"][0]["spread_percent"]["m"].get<double>(), 1000.0 / 105, 1e-12);
}

TEST(ComparisonFormatsTest, CsvHasOneRowPerCandidateAndMachine)
{
  const std::string Csv = FormatComparison(Sample(), TOutputFormat::Csv);
  // An empty ratio has two causes in the rows of C: Dothan's own run failed, which the status
  // says, while Yonah was measured but has no baseline total to divide by. An empty verdict means
  // there was no validation line.
  EXPECT_EQ(Csv,
            "precision,name,machine,status,total,ratio,verdict\n"
            "Extended,A,Dothan,measured,100,1.000000,Passed\n"
            "Extended,A,Yonah,measured,50,0.500000,Passed\n"
            "Extended,B,Dothan,measured,200,1.000000,Passed\n"
            "Extended,B,Yonah,measured,400,2.000000,Failed\n"
            "Extended,C,Dothan,failed,,,\n"
            "Extended,C,Yonah,measured,120,,\n"
            "Double,A,Dothan,measured,300,1.000000,\n"
            "Double,A,Yonah,measured,150,0.500000,\n");
}

TEST(ComparisonFormatsTest, TextFromTheFilesCannotBreakAFormat)
{
  TCompareOptions Options;
  // Each label carries what would break one of the formats: a bar ends a Markdown cell, a comma or
  // quote upsets a CSV field, and the escape character starts a terminal colour code. The hex
  // escape stops at the bracket, which is no hex digit.
  Options.Labels = {{"a.txt", "lab|one, \"quoted\""}, {"b.txt", "esc\x1B[31mred"}};
  const TComparison Comparison = CompareReportFiles(
      {File("a.txt", "benchmark", {ResultLine("A", E, 100)}), File("b.txt", "benchmark", {ResultLine("A", E, 90)})},
      Options);

  const std::string Markdown = FormatComparison(Comparison, TOutputFormat::Markdown);
  // The bar gets a backslash, and the escape character is spelled out as four visible characters.
  // The quotes stay as they are, since they mean nothing in a Markdown table.
  EXPECT_NE(
      Markdown.find("| Candidate | lab\\|one, \"quoted\" | esc\\x1B[31mred | ratio |\n| --- | ---: | ---: | ---: |\n"),
      std::string::npos)
      << Markdown;
  EXPECT_NE(Markdown.find("| A | 100 | 90 | 0.900 |\n"), std::string::npos) << Markdown;
  const std::string Csv = FormatComparison(Comparison, TOutputFormat::Csv);
  // A field with a comma or quote is put in quotes and its own quotes are doubled. The bar needs
  // no treatment here.
  EXPECT_NE(Csv.find("\nExtended,A,\"lab|one, \"\"quoted\"\"\",measured,100,"), std::string::npos) << Csv;
  for (TOutputFormat Format : {TOutputFormat::Table, TOutputFormat::Markdown, TOutputFormat::Csv})
    EXPECT_EQ(FormatComparison(Comparison, Format).find('\x1B'), std::string::npos);
  // JSON escapes it itself, and keeps the label exact.
  EXPECT_EQ(nlohmann::json::parse(FormatComparison(Comparison, TOutputFormat::Json))["machines"][1]["label"],
            "esc\x1B[31mred");
}

TEST(ComparisonFormatsTest, JsonStaysValidWhenAFileIsNotUtf8)
{
  // Two files of one tag are labelled by their processor descriptions, here with the
  // registered sign as a Windows code page writes it.
  const std::vector<std::string> Lines = {ResultLine("A", E, 100)};
  // The byte AE cannot stand alone in UTF-8, where it may only continue a longer sequence. The
  // shared tag matters: it makes the processor description the label, which is how the byte gets
  // into the output.
  const TReportFile Pentium =
      HandMadeFile("one/Vemrix_2.0.0_Benchmark_Dothan.txt", {"benchmark", "Pentium\xAE M", Lines});
  const TReportFile Celeron =
      HandMadeFile("two/Vemrix_2.0.0_Benchmark_Dothan.txt", {"benchmark", "Celeron\xAE M", Lines});
  const std::string Json = FormatComparison(CompareReportFiles({Pentium, Celeron}, {}), TOutputFormat::Json);
  // By default nlohmann::json throws when it writes a string that is not UTF-8, so the writer has
  // to replace such bytes. Parsing the text back shows that the rest stayed intact.
  EXPECT_TRUE(nlohmann::json::accept(Json));
  EXPECT_NE(Json.find("\xEF\xBF\xBD"), std::string::npos) << "the byte becomes U+FFFD";
}

}  // namespace

namespace {

// Four sections on each machine: A is 10 % slower on Yonah in every one, B cannot be told
// apart; every format carries the ratio of runs, its interval and whether it is a difference.
TEST(ComparisonFormatsTest, RatiosOfRepeatedRunsWithTheirIntervalsAndTilde)
{
  const auto Machine = [](const std::string& Path, const std::vector<int32_t>& TotalsOfA,
                          const std::vector<int32_t>& TotalsOfB) {
    std::vector<THandMadeSection> Sections(TotalsOfA.size());
    for (size_t I = 0; I < Sections.size(); ++I)
      Sections[I].Lines = {ResultLine("A", E, TotalsOfA[I]), ResultLine("B", E, TotalsOfB[I])};
    return ParseReportFile(Path, HandMadeReport(Sections));
  };
  TCompareOptions Options;
  // Without this only the latest section would count, leaving one run for each machine and nothing
  // to estimate from.
  Options.Sections = TSectionChoice::All;
  const TComparison Comparison =
      CompareReportFiles({Machine("Vemrix_2.0.0_Benchmark_Dothan.txt", {100, 101, 99, 102}, {200, 203, 198, 201}),
                          Machine("Vemrix_2.0.0_Benchmark_Yonah.txt", {110, 111, 109, 112}, {202, 199, 204, 197})},
                         Options);

  const std::string Table = FormatComparison(Comparison, TOutputFormat::Table);
  EXPECT_NE(Table.find("; ratio of runs = from all repetitions, [95 % interval], ~ = not told apart (p >= 0.05)\n"),
            std::string::npos)
      << Table;
  EXPECT_NE(Table.find("  ratio         ratio of runs  spread\n"), std::string::npos) << Table;
  // The interval of 4 runs against 4 is [min, max] of the 16 ratios: 109 / 102 to 112 / 99.
  EXPECT_NE(Table.find("  1.098  1.100 [1.069, 1.131]    2.7%\n"), std::string::npos) << Table;
  // The plain ratio comes from the latest sections, 197 / 201 = 0.980. The tilde replaces the
  // estimate because the interval, 197 / 203 to 204 / 198, includes 1; the interval itself is
  // still printed.
  EXPECT_NE(Table.find("  0.980      ~ [0.970, 1.030]    3.5%\n"), std::string::npos) << Table;

  const std::string Csv = FormatComparison(Comparison, TOutputFormat::Csv);
  EXPECT_EQ(Csv.substr(0, Csv.find('\n')),
            "precision,name,machine,status,total,ratio,verdict,section_totals,spread,runs_ratio,runs_ratio_low,"
            "runs_ratio_high,p_value,significant");
  // The baseline's row ends in five empty fields, one for each column about the ratio of runs, so
  // every row has as many fields as the heading.
  EXPECT_NE(Csv.find("\nExtended,A,Dothan,measured,102,1.000000,,100 101 99 102,2.985,,,,,\n"), std::string::npos)
      << Csv;
  // The ratio of runs is the middle of the 16 pairwise ratios: the eighth is 111 / 101 = 1.0990
  // and the ninth 110 / 100 = 1.1, with 1.099505 halfway between. The spread is 3 / 110.5 = 2.715
  // %.
  EXPECT_NE(Csv.find(",2.715,1.099505,1.068627,1.131313,0.028571,true\n"), std::string::npos) << Csv;

  const nlohmann::json Json = nlohmann::json::parse(FormatComparison(Comparison, TOutputFormat::Json));
  const nlohmann::json& A = Json["results"][0];
  EXPECT_EQ(A["repetitions"]["Yonah"], nlohmann::json::parse("[110, 111, 109, 112]"));
  // Eight totals can be split four and four in 70 ways. Yonah's all lie above Dothan's, and
  // counting the opposite extreme as well gives 2 of 70.
  EXPECT_NEAR(A["runs_ratios"]["Yonah"]["p_value"].get<double>(), 2.0 / 70, 1e-12);
  EXPECT_EQ(A["runs_ratios"]["Yonah"]["significant"], true);
  EXPECT_EQ(A["runs_ratios"]["Yonah"]["ci"].size(), 2u);
  EXPECT_FALSE(A["runs_ratios"].contains("Dothan")) << "the baseline has no ratio to itself";
  EXPECT_EQ(Json["results"][1]["runs_ratios"]["Yonah"]["significant"], false);

  // Overall, each section is one whole run: its geometric mean over A and B. Every one of
  // Yonah's is above every one of Dothan's, so the ratio differs from 1 at p = 2/70, and the
  // interval is [min, max] of the 16 ratios: 148.54 / 143.19 to 149.12 / 140.01.
  const nlohmann::json& Overall = Json["machines"][1]["geomean_runs_ratio"];
  EXPECT_NEAR(Overall["p_value"].get<double>(), 2.0 / 70, 1e-12);
  EXPECT_EQ(Overall["significant"], true);
  // The first 1.037 compares the latest sections alone: the square root of 112 / 102 times 197 /
  // 201. The figure for whole runs, 1.046, uses all four sections, so the two need not agree.
  EXPECT_NE(Table.find("slowest: Yonah, at 1.037 x the baseline's totals (whole runs: 1.046 x, 95 % interval [1.037, "
                       "1.065]);"),
            std::string::npos)
      << Table;
  EXPECT_NE(Table.find("    All         ratio of runs  Sections"), std::string::npos) << Table;
  EXPECT_NE(Table.find("  1.037  1.046 [1.037, 1.065]         4"), std::string::npos) << Table;
}

}  // namespace
