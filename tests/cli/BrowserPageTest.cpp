// The HTML pages as a browser shows them: the fleet page of three machines and the page of one
// bench run, opened in headless Chromium from the file alone. Each page loads without a console
// error, its key cells are in the DOM the browser built (on the fleet page: the machines' table,
// a chart per precision with its own legend, a failed and a missing run labelled in their
// machine's colour), and its screenshot is not blank.
// Set VEMRIX_KEEP_PAGES to a directory to keep the pages and their screenshots there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "HandMadeReports.h"
#include "ProcessRunner.h"
#include "platform/Files.h"

namespace {

constexpr TPrecision E = TPrecision::Extended, D = TPrecision::Double, S = TPrecision::Single;

class BrowserPageTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    if (Browser().empty()) GTEST_SKIP() << "no chromium installed";
    std::filesystem::create_directories(Directory / "profile");
  }
  void TearDown() override
  {
    if (const char* Keep = std::getenv("VEMRIX_KEEP_PAGES"))
      for (const auto& Entry : std::filesystem::directory_iterator(Directory))
        if (Entry.is_regular_file())
          std::filesystem::copy_file(Entry.path(), std::filesystem::path(Keep) / Entry.path().filename(),
                                     std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove_all(Directory);
  }

  static std::string Browser()
  {
    for (const char* Path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
      if (::access(Path, X_OK) == 0) return Path;
    return {};
  }
  std::string In(const std::string& Name) const { return (Directory / Name).string(); }
  void Write(const std::string& Name, const std::string& Content) const
  {
    std::ofstream(In(Name), std::ios::binary) << Content;
  }

  struct TShownPage {
    std::string Dom;
    std::string Log;  // the browser's own messages, console messages among them
  };
  // One browser start: the DOM after the page has loaded, and a screenshot of its first screen.
  TShownPage Show(const std::string& Page, const std::string& Screenshot) const
  {
    TProcessOptions Options;
    Options.Deadline = std::chrono::seconds(60);
    const TProcessResult Shown =
        RunProgram(Browser(),
                   {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--user-data-dir=" + In("profile"),
                    "--enable-logging=stderr", "--window-size=1280,900", "--screenshot=" + Screenshot, "--dump-dom",
                    "file://" + Page},
                   Options);
    EXPECT_EQ(Shown.ExitCode, 0) << Shown.Err;
    return {Shown.Out, Shown.Err};
  }
  // How many colours the screenshot has: a blank page has one, a page with text and a chart
  // hundreds.
  static int ColoursOf(const std::string& Png)
  {
    const TProcessResult Counted = RunProgram("/usr/bin/identify", {"-format", "%k", Png});
    return Counted.ExitCode == 0 ? std::atoi(Counted.Out.c_str()) : 0;
  }
  static void ExpectNoConsoleError(const TShownPage& Page)
  {
    for (const char* Sign : {"CONSOLE", "Uncaught", "net::ERR_"})
      EXPECT_EQ(Page.Log.find(Sign), std::string::npos) << Sign << " in\n" << Page.Log;
  }

  const std::filesystem::path Directory =
      std::filesystem::temp_directory_path() / ("vemrix-pages-" + std::to_string(getpid()));
};

TEST_F(BrowserPageTest, TheFleetPageOfThreeMachinesShowsTheFastestTheChangesAndEveryPrecision)
{
  // Merom is fastest, Dothan has two sections and a failure, Yonah lacks a single candidate
  // and fails a validation the others pass.
  THandMadeSection Dothan, Yonah, Merom;
  Dothan.Cpu = "Intel(R) Pentium(R) M processor 1.73GHz, 1729.0 MHz";
  Yonah.Cpu = "Genuine Intel(R) CPU T2300 @ 1.66GHz, 1662.5 MHz";
  Merom.Cpu = "Intel(R) Core(TM)2 CPU T7200 @ 2.00GHz, 1995.0 MHz";
  Dothan.Lines = {ResultLine("Vemrix_RUV_Pas_1", E, 240), ResultLine("Vemrix_TOV_IA32_1", E, 300),
                  ResultLine("Vemrix_RUV_Pas_1", D, 220), FailureLine("Vemrix_MUN_IA32_3", D),
                  ResultLine("Vemrix_RUV_Pas_1", S, 200), ResultLine("Vemrix_BEX_PAS_1", S, 260)};
  Yonah.Lines = {ResultLine("Vemrix_RUV_Pas_1", E, 200), ResultLine("Vemrix_TOV_IA32_1", E, 250),
                 ResultLine("Vemrix_RUV_Pas_1", D, 190), ResultLine("Vemrix_MUN_IA32_3", D, 230),
                 ResultLine("Vemrix_RUV_Pas_1", S, 170)};
  Merom.Lines = {ResultLine("Vemrix_RUV_Pas_1", E, 120), ResultLine("Vemrix_TOV_IA32_1", E, 160),
                 ResultLine("Vemrix_RUV_Pas_1", D, 110), ResultLine("Vemrix_MUN_IA32_3", D, 150),
                 ResultLine("Vemrix_RUV_Pas_1", S, 100), ResultLine("Vemrix_BEX_PAS_1", S, 140)};
  THandMadeSection Passed = {.Job = "validation", .Lines = {VerdictLine("Vemrix_TOV_IA32_1", E, true)}};
  THandMadeSection Failed = {.Job = "validation", .Lines = {VerdictLine("Vemrix_TOV_IA32_1", E, false)}};
  THandMadeSection EarlierDothan = Dothan;
  EarlierDothan.Timestamp = "12/20/26 09:00:00";
  Write("Vemrix_2.0.0_Benchmark_Dothan.txt", HandMadeReport({EarlierDothan, Dothan}));
  Write("Vemrix_2.0.0_Benchmark_Yonah.txt", HandMadeReport({Yonah}));
  Write("Vemrix_2.0.0_Benchmark_Merom.txt", HandMadeReport({Merom}));
  Write("Vemrix_2.0.0_Validation_Dothan.txt", HandMadeReport({Passed}));
  Write("Vemrix_2.0.0_Validation_Yonah.txt", HandMadeReport({Failed}));
  Write("Vemrix_2.0.0_Validation_Merom.txt", HandMadeReport({Passed}));

  std::vector<std::string> Arguments = {"compare"};
  for (const char* Machine : {"Dothan", "Yonah", "Merom"})
    for (const char* Kind : {"Benchmark", "Validation"})
      Arguments.push_back(In(std::string("Vemrix_2.0.0_") + Kind + "_" + Machine + ".txt"));
  Arguments.insert(Arguments.end(), {"--out", In("fleet.html")});
  const TProcessResult Compared = RunProgram(VEMRIX_CLI_PATH, Arguments);
  ASSERT_EQ(Compared.ExitCode, 0) << Compared.Err;

  const TShownPage Page = Show(In("fleet.html"), In("fleet.png"));
  ExpectNoConsoleError(Page);
  for (const char* Cell :
       {"Fastest overall: Merom, at 0.514 x the baseline's totals; slowest: Dothan (the baseline)",
        "Verdict changes between machines: Extended Vemrix_TOV_IA32_1.",
        "<h2>Extended: totals (lower is faster); ratio = total / Dothan's total</h2>", "<h2>Double: totals",
        "<h2>Single: totals", "<td class=\"num\">Failed</td>", "<p class=\"header\">Made by vemrix-cli",
        "<h2>Machines</h2>", "<td>Intel(R) Core(TM)2 CPU T7200 @ 2.00GHz, 1995.0 MHz</td>",
        "<td>Debian GNU/Linux 12 (bookworm) (Linux.6.1.0) #1 SMP</td>",
        "<td class=\"num\">2</td><td>12/24/26 10:00:00</td>"})
    EXPECT_NE(Page.Dom.find(Cell), std::string::npos) << Cell;
  // A chart per precision, each with the legend of all three machines.
  size_t Figures = 0;
  for (size_t At = Page.Dom.find("<figure>"); At != std::string::npos; At = Page.Dom.find("<figure>", At + 1)) {
    ++Figures;
    const std::string Figure = Page.Dom.substr(At, Page.Dom.find("</figure>", At) - At);
    for (const char* Machine : {">Dothan</text>", ">Yonah</text>", ">Merom</text>"})
      EXPECT_NE(Figure.find(Machine), std::string::npos) << Machine << " in figure " << Figures;
  }
  EXPECT_EQ(Figures, 3u);
  // Dothan's failure of Vemrix_MUN_IA32_3 and Yonah's missing Vemrix_BEX_PAS_1, each in its
  // machine's colour (the first two of the palette).
  EXPECT_TRUE(std::regex_search(Page.Dom, std::regex("<text fill=\"#0072b2\"[^>]*>failed</text>")));
  EXPECT_TRUE(std::regex_search(Page.Dom, std::regex("<text fill=\"#e69f00\"[^>]*>missing</text>")));
  EXPECT_GT(ColoursOf(In("fleet.png")), 16) << "the screenshot is blank";
}

TEST_F(BrowserPageTest, TheBenchPageShowsEveryMeasuredFigure)
{
  const TProcessResult Bench =
      RunProgram(VEMRIX_CLI_PATH, {"bench", "Double", "Vemrix_RUV_Pas_1", "--out", In("bench.html")});
  ASSERT_EQ(Bench.ExitCode, 0) << Bench.Err;

  const TShownPage Page = Show(In("bench.html"), In("bench.png"));
  ExpectNoConsoleError(Page);
  for (const char* Cell : {"<title>Benchmark results</title>", "<td>Vemrix_RUV_Pas_1</td>",
                           "<th class=\"num\">ns/call</th>", "Lower is faster"})
    EXPECT_NE(Page.Dom.find(Cell), std::string::npos) << Cell;
  EXPECT_GT(ColoursOf(In("bench.png")), 16) << "the screenshot is blank";
}

}  // namespace
