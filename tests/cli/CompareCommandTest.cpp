// vemrix-cli compare as a user runs it on files collected from machines: the output where it
// was asked to go, unreadable lines named on standard error, and the exit code of each mistake.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "HandMadeReports.h"
#include "ProcessRunner.h"
#include "platform/Files.h"

namespace {

// Runs the real program as a child process on files written for the occasion and checks its exit
// code, standard output and standard error. SetUp writes two usable reports and three inputs that
// must be refused, each test passes paths to them through Compare, and TearDown deletes the
// directory with whatever the program added to it. The directory's name holds the process id, so
// test processes running at the same time do not disturb each other's files.
class CompareCommandTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    std::filesystem::create_directories(Directory);
    THandMadeSection Dothan, Yonah;
    Dothan.Lines = {ResultLine("Vemrix_RUV_Pas_1", TPrecision::Extended, 200),
                    FailureLine("Vemrix_MUN_IA32_3", TPrecision::Single)};
    // The second line stops after the precision, so it is the one unreadable line that the tests
    // expect to see reported. The file remains usable.
    Yonah.Lines = {ResultLine("Vemrix_RUV_Pas_1", TPrecision::Extended, 100), "Vemrix_RUV_Pas_2\tExtended"};
    // The same section twice gives this file 2 sections, which the JSON check counts and which
    // makes --section 3 a mistake.
    Write(DothanFile, HandMadeReport({Dothan, Dothan}));
    Write(YonahFile, HandMadeReport({Yonah}));
    // A well-formed result line with nothing of a report around it: one good line does not make a
    // file a report.
    Write(NotAReport, "Vemrix_RUV_Pas_1\tExtended\t4\t100\t100\t200\r\n");
    // Cut off inside the array, so that parsing it as JSON fails.
    Write(BrokenJson, "{\"results\": [");
    std::string CrOnly = HandMadeReport({Yonah});
    // Removing each LF from the report's line ends leaves CR alone.
    std::erase(CrOnly, '\n');
    Write(In("CrOnly.txt"), CrOnly);
  }
  void TearDown() override { std::filesystem::remove_all(Directory); }

  static void Write(const std::string& Path, const std::string& Content)
  {
    // The temporary stream is closed at the end of the statement, so the content is on disk before
    // the program starts. Binary mode keeps line ends as given.
    std::ofstream(Path, std::ios::binary) << Content;
  }
  std::string In(const std::string& Name) const { return (Directory / Name).string(); }
  // Takes the arguments by value because it puts the subcommand in front of them.
  static TProcessResult Compare(std::vector<std::string> Arguments)
  {
    Arguments.insert(Arguments.begin(), "compare");
    // As root on a server starts it, where Qt would say that it has no runtime directory.
    TProcessOptions Options;
    Options.UnsetVariables = {"XDG_RUNTIME_DIR"};
    return RunProgram(VEMRIX_CLI_PATH, Arguments, Options);
  }

  // Must stay the first member: the paths below are built by In, which reads it, and members are
  // initialised in declaration order.
  const std::filesystem::path Directory =
      std::filesystem::temp_directory_path() / ("vemrix-compare-" + std::to_string(getpid()));
  const std::string DothanFile = In("Vemrix_2.0.0_Benchmark_Dothan.txt");
  const std::string YonahFile = In("Vemrix_2.0.0_Benchmark_Yonah.txt");
  // Named much like a real report, so only its content can get it refused.
  const std::string NotAReport = In("Vemrix_2.0.0_Results_Dothan.txt");
  const std::string BrokenJson = In("bench.json");
};

TEST_F(CompareCommandTest, WritesTheFormatAskedForAndNamesUnreadableLines)
{
  const TProcessResult Table = Compare({DothanFile, YonahFile});
  ASSERT_EQ(Table.ExitCode, 0) << Table.Err;
  // The first file is the baseline when none is named: 100 / 200 = 0.500.
  EXPECT_NE(Table.Out.find("\nVemrix_RUV_Pas_1     200    100  0.500\n"), std::string::npos) << Table.Out;
  // Compared whole, so nothing else may be written there. The tab inside the quoted line is shown
  // as \t, and the bad line does not change the exit code of 0.
  EXPECT_EQ(Table.Err, YonahFile + ":4: not a validation, result or failure line: \"Vemrix_RUV_Pas_2\\tExtended\"\n");

  const std::string Out = In("comparison.json"), Plot = In("totals.svg");
  const TProcessResult Json =
      Compare({DothanFile, YonahFile, "--format", "json", "--out", Out, "--baseline", "Yonah", "--plot", Plot});
  ASSERT_EQ(Json.ExitCode, 0) << Json.Err;
  // With Yonah as baseline the ratio moves to Dothan's column: 200 / 100 = 2.000.
  EXPECT_NE(Json.Out.find("\nVemrix_RUV_Pas_1     200  2.000    100\n"), std::string::npos)
      << "the table stays on standard output: " << Json.Out;
  // Drawing the plot adds nothing of Qt's (a sanitizer build adds its own statistics).
  EXPECT_TRUE(Json.Err.starts_with(Table.Err)) << Json.Err;
  EXPECT_EQ(Json.Err.find("QStandardPaths"), std::string::npos) << Json.Err;
  const nlohmann::json Parsed = nlohmann::json::parse(ReadWholeFile(Out).value_or(""));
  EXPECT_EQ(Parsed["machines"][0]["sections"], 2);
  EXPECT_DOUBLE_EQ(Parsed["results"][0]["ratios"]["Dothan"].get<double>(), 2.0);
  // The unreadable line is recorded in the JSON as well as on standard error.
  EXPECT_EQ(Parsed["problems"].size(), 1u);
  const std::string Svg = ReadWholeFile(Plot).value_or("");
  EXPECT_TRUE(Svg.starts_with("<?xml") && Svg.find("<svg") != std::string::npos) << Svg.substr(0, 200);

  // --out with a chart's extension is --plot by its other name; the table stays on standard output.
  const std::string OutChart = In("totals-out.SVG");
  const TProcessResult Drawn = Compare({DothanFile, YonahFile, "--baseline", "Yonah", "--out", OutChart});
  ASSERT_EQ(Drawn.ExitCode, 0) << Drawn.Err;
  EXPECT_EQ(Drawn.Out, Compare({DothanFile, YonahFile, "--baseline", "Yonah"}).Out);
  // Equality with the earlier plot needs the same baseline in both runs and a drawing that comes
  // out the same byte for byte each time.
  EXPECT_EQ(ReadWholeFile(OutChart).value_or(""), Svg);
}

TEST_F(CompareCommandTest, EachMistakeHasItsExitCodeAndSaysWhatIsWrong)
{
  struct TCase {
    std::vector<std::string> Arguments;
    int ExitCode;
    std::string Said;
  };
  // Code 2 goes with a command line that is itself at fault, including an output that would
  // replace an input and one file given twice under two spellings. Code 1 goes with files that are
  // missing, unreadable as reports or impossible to write, and with a section that the file does
  // not have.
  const TCase Cases[] = {
      {{}, 2, "FILE is required"},
      {{DothanFile, "--format", "xml"}, 2, "--format: xml not in {table,markdown,csv,json,html}"},
      {{DothanFile, YonahFile, "--out", YonahFile}, 2, "--out " + YonahFile + " would replace the input file"},
      {{DothanFile, "--plot", DothanFile}, 2, "--plot " + DothanFile + " would replace the input file"},
      {{DothanFile, "--section", "1", "--all-sections"}, 2, "excludes"},
      {{DothanFile, "--plot", "totals.gif"}, 2, "needs a file name ending in .svg or .png"},
      {{DothanFile, "--label", "other.txt=X"}, 2, "is not FILE=LABEL with one of the files given"},
      {{DothanFile, YonahFile, "--baseline", "Merom"}, 2, "no machine labelled Merom (the labels are: Dothan, Yonah)"},
      {{DothanFile, In("missing.txt")}, 1, In("missing.txt") + ": no such file"},
      {{DothanFile, NotAReport}, 1, NotAReport + ": not a report file of vemrix"},
      {{DothanFile, BrokenJson}, 1, BrokenJson + ": neither a report file nor valid JSON of vemrix-cli bench"},
      {{DothanFile, "--section", "3"}, 1, DothanFile + " has 2 sections, no section 3"},
      {{DothanFile, "--out", In("no/such/dir/out.txt")}, 1, "Cannot write file"},
      {{DothanFile, "--out", In("no/such/dir/totals.png")}, 1, "Cannot write file"},
      {{DothanFile, YonahFile, In("./Vemrix_2.0.0_Benchmark_Dothan.txt")},
       2,
       In("./Vemrix_2.0.0_Benchmark_Dothan.txt") + " is " + DothanFile + ", given twice"},
      {{DothanFile, In("CrOnly.txt")}, 1, In("CrOnly.txt") + ": its lines end in CR alone"},
  };
  for (const TCase& Case : Cases) {
    const TProcessResult Result = Compare(Case.Arguments);
    EXPECT_EQ(Result.ExitCode, Case.ExitCode) << Case.Said << "\n" << Result.Err;
    EXPECT_NE(Result.Err.find(Case.Said), std::string::npos) << Result.Err;
    // A refused run leaves standard output empty, so a script reading it never gets half a table.
    EXPECT_EQ(Result.Out, "") << Case.Said;
  }
}

// What vemrix-cli bench --format json wrote on another machine stands beside a report file,
// told apart by its content, and is labelled by the machine's tag in it.
TEST_F(CompareCommandTest, ReadsBenchResultsBesideReportFiles)
{
  const nlohmann::json Result = {{"precision", "Extended"},
                                 {"name", "Vemrix_RUV_Pas_1"},
                                 {"alignment_digit", "4"},
                                 {"score1", 25},
                                 {"score2", 25},
                                 {"total", 50},
                                 {"failed", false}};
  const std::string Bench = In("kvm-bench.json");
  // The tag "kvm" is part of the content.
  Write(Bench, nlohmann::json{{"machine", {{"file_tag", "kvm"}}}, {"results", {Result}}}.dump());
  const TProcessResult Table = Compare({DothanFile, Bench});
  ASSERT_EQ(Table.ExitCode, 0) << Table.Err;
  // The report file comes first and is the baseline: 50 / 200 = 0.250.
  EXPECT_NE(Table.Out.find("\nVemrix_RUV_Pas_1     200   50  0.250\n"), std::string::npos) << Table.Out;
}

}  // namespace
