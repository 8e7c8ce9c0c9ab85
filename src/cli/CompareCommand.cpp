// vemrix-cli compare: the report files (or bench results) of several machines side by side, per
// precision, with ratios to a baseline machine, verdicts that differ, and a bar chart on request.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chart/BarChart.h"
#include "cli/CliCommands.h"
#include "cli/CommandOutput.h"
#include "cli/OptionValues.h"
#include "compare/BenchResultsReader.h"
#include "compare/ComparisonFormats.h"
#include "compare/MachineComparison.h"
#include "platform/Files.h"

namespace {

constexpr const char* CommandName = "vemrix-cli compare";

// CLI11 fills the given fields, and the baseline and section choice inside Compare, while it reads
// the line. CheckCompareOptions then derives Plots and the labels, and RunCompare takes the record
// as const.
struct TCompareCommandOptions {
  // As given.
  std::vector<std::string> Files;
  std::vector<std::string> PlotFiles;
  std::vector<std::string> LabelTexts;
  TOutputOptions Output;
  // As read.
  std::vector<std::pair<std::string, TChartFileFormat>> Plots;  // --plot's files and each --out FILE.svg or .png
  TCompareOptions Compare;
};

bool EndsWithInAnyCase(const std::string& Text, const std::string& Ending)
{
  // The size test comes first because std::equal reads as many characters of Text as Ending has.
  // Comparing from the back, "Fleet.SVG" ends with ".svg", while "svg" is refused by its length.
  // The characters go through unsigned char because tolower is undefined for negative values.
  return Text.size() >= Ending.size() &&
         std::equal(Ending.rbegin(), Ending.rend(), Text.rbegin(),
                    [](unsigned char A, unsigned char B) { return std::tolower(A) == std::tolower(B); });
}

TArgumentsError CheckCompareOptions(TCompareCommandOptions& Options)
{
  // Has to come before the chart files are taken out of OutFiles below, since this check sees what
  // is still in that list; afterwards an --out FILE.svg naming an input would pass.
  if (TArgumentsError Replaced = Options.Output.CheckNoInputReplaced(Options.Files)) return Replaced;
  // The chart is one more output: --out FILE.svg or FILE.png draws it as --plot does.
  Options.Plots.clear();
  const auto ChartFormatOf = [](const std::string& Path) -> std::optional<TChartFileFormat> {
    if (EndsWithInAnyCase(Path, ".svg")) return TChartFileFormat::Svg;
    if (EndsWithInAnyCase(Path, ".png")) return TChartFileFormat::Png;
    return std::nullopt;
  };
  // Moves chart files from OutFiles to Plots, as the output formats have no form for them. The
  // predicate runs once per element, so each file is added once. If nothing stays in OutFiles,
  // standard output follows --format again: --out a.svg --format csv draws the chart and prints
  // csv, not the table.
  std::erase_if(Options.Output.OutFiles, [&](const std::string& Path) {
    const std::optional<TChartFileFormat> Format = ChartFormatOf(Path);
    if (Format) Options.Plots.emplace_back(Path, *Format);
    return Format.has_value();
  });
  // Files from --plot get their own check against the inputs, since they were not in OutFiles.
  // Unlike --out, which falls back to --format, a name without a chart ending is an error here.
  for (const std::string& Path : Options.PlotFiles) {
    for (const std::string& File : Options.Files)
      if (SameFile(Path, File)) return "--plot " + Path + " would replace the input file " + File;
    const std::optional<TChartFileFormat> Format = ChartFormatOf(Path);
    if (!Format) return "--plot '" + Path + "' needs a file name ending in .svg or .png";
    Options.Plots.emplace_back(Path, *Format);
  }

  // FILE=LABEL, where FILE is one of the files given: a label may hold "=" itself.
  Options.Compare.Labels.clear();
  for (const std::string& Text : Options.LabelTexts) {
    // Tries each "=" from the left until the text before it is a file exactly as given. With the
    // file a=b.txt, the text a=b.txt=Lab=1 fails at position 1 (a), matches at position 7 and
    // leaves the label Lab=1. If a were given too, the shorter name would win.
    size_t Equals = Text.find('=');
    while (Equals != std::string::npos &&
           std::find(Options.Files.begin(), Options.Files.end(), Text.substr(0, Equals)) == Options.Files.end())
      Equals = Text.find('=', Equals + 1);
    if (Equals == std::string::npos) return "--label '" + Text + "' is not FILE=LABEL with one of the files given";
    Options.Compare.Labels.emplace_back(Text.substr(0, Equals), Text.substr(Equals + 1));
  }
  return std::nullopt;
}

// The chart as it goes into a page: the SVG element, without the file's XML prologue.
std::string InlineSvg(const TChartData& Chart)
{
  const std::string Svg = RenderBarChart(Chart, TChartFileFormat::Svg);
  // An XML declaration has no place inside an HTML page, so the text is cut from the element on;
  // text without "<svg" is returned whole.
  const size_t Start = Svg.find("<svg");
  return Start == std::string::npos ? Svg : Svg.substr(Start);
}

// Every total of every machine that has totals, in the order of the comparison's rows; a
// machine without a line of a candidate that others ran is marked missing.
TChartData ChartOf(const TComparison& Comparison)
{
  using TState = TMeasurement::TState;
  TChartData Data;
  Data.Title = "Benchmark totals per precision and machine (lower is faster)";
  // The figure in brackets follows from the unit: 1/300 s is 3,333,333 ns, and divided by
  // 4,001,000 calls that is about 0.83 ns.
  Data.ValueAxisLabel = "total: score 1 + score 2, 1 = 1/300 s per 4,001,000 calls (0.83 ns a call)";
  for (const TComparedRow& Row : Comparison.Rows) {
    // A candidate without a measurement on any machine, such as one known from validation files
    // alone, would otherwise get a group with nothing but missing marks.
    if (std::all_of(Row.Cells.begin(), Row.Cells.end(),
                    [](const TComparedCell& Cell) { return Cell.Shown.State == TState::Absent; }))
      continue;
    // Cells and Machines run in parallel: cell M of a row belongs to machine M.
    for (size_t M = 0; M < Comparison.Machines.size(); ++M) {
      if (!Comparison.Machines[M].HasTotals) continue;
      const TMeasurement& Shown = Row.Cells[M].Shown;
      // Three cases: a measured cell gives its total, an absent one no value and the missing mark,
      // and any other state no value without that mark, so a failed run is not taken for one that
      // was not made.
      Data.Points.push_back({PrecisionWord(Row.Precision), Row.Name, Comparison.Machines[M].Label,
                             Shown.State == TState::Measured ? std::optional<double>(Shown.Total) : std::nullopt,
                             Shown.State == TState::Absent});
    }
  }
  return Data;
}

// The page's chart of each precision under its table's heading: drawn apart, on the scale of
// them all, so that bar lengths compare across precisions.
TPrecisionFigures PageFigures(const TChartData& Chart)
{
  TPrecisionFigures Figures;
  for (TPrecision Each : AllPrecisions) {
    const std::string Precision = PrecisionWord(Each);
    // A precision without points gets no entry in the map, rather than an empty chart.
    if (std::none_of(Chart.Points.begin(), Chart.Points.end(),
                     [&](const TChartPoint& Point) { return Point.Precision == Precision; }))
      continue;
    // The copy keeps the points of all precisions and narrows the drawing through OnlyPanel;
    // dropping the other points would lose the common scale. The title goes because the chart
    // stands under a heading of the page.
    TChartData Panel = Chart;
    Panel.Title.clear();
    Panel.OnlyPanel = Precision;
    Figures[Each] = InlineSvg(Panel);
  }
  return Figures;
}

// Returns the exit code so that a caller can report and leave in one statement; the default 1
// means the work failed, and 2 is passed where the command line is at fault.
int Fail(const std::string& Message, int ExitCode = 1)
{
  std::fprintf(stderr, "%s: %s\n", CommandName, Message.c_str());
  return ExitCode;
}

// The first file given twice, under another spelling (base.txt and ./base.txt) or through a
// link: one machine's file would otherwise be compared with itself as two machines'.
std::optional<std::string> FileGivenTwice(const std::vector<std::string>& Paths)
{
  // Compares each later path with those before it, so the message names the repeated spelling
  // first: "./base.txt is base.txt, given twice". A path that cannot be examined counts as
  // different, because equivalent returns false on an error.
  for (std::size_t Second = 1; Second < Paths.size(); ++Second)
    for (std::size_t First = 0; First < Second; ++First) {
      std::error_code Unreadable;  // reading the file says what is wrong with it
      if (Paths[First] != Paths[Second] && std::filesystem::equivalent(Paths[First], Paths[Second], Unreadable))
        return Paths[Second] + " is " + Paths[First] + ", given twice";
    }
  return std::nullopt;
}

// Works in stages, each of which can end the run: repeated inputs, output places, reading,
// comparing, writing. The places are tried before anything is read, so a bad output path shows up
// early.
int RunCompare(const TCompareCommandOptions& Options)
{
  // Exit code 2, although found while running: the fault lies in the files named on the command
  // line.
  if (const std::optional<std::string> Twice = FileGivenTwice(Options.Files)) return Fail(*Twice, 2);
  if (!CheckOutputPlaces(CompareCommand, Options.Output)) return 1;
  try {
    // Chart files were moved out of Output.OutFiles, so CheckOutputPlaces has not seen them.
    for (const auto& Plot : Options.Plots) CheckOutputFileCanBeWritten(Plot.first);
  } catch (const TFileError& Error) {
    return Fail(Error.what());
  }
  std::vector<TReportFile> Files;
  try {
    // The first file that cannot be read ends the command; no comparison is made from the
    // remaining ones.
    for (const std::string& Path : Options.Files) Files.push_back(ReadComparedFile(Path));
  } catch (const TReportFileError& Error) {
    return Fail(Error.what());
  }
  TComparison Comparison;
  try {
    Comparison = CompareReportFiles(Files, Options.Compare);
  } catch (const TComparisonError& Error) {
    // The error itself says which side is at fault, and that picks between a wrong command line
    // (2) and failed work (1).
    return Fail(Error.what(), Error.OptionsWrong ? 2 : 1);
  }
  // Problems go to standard error and leave the exit code as it is.
  for (const std::string& Problem : Comparison.Problems) std::fprintf(stderr, "%s\n", Problem.c_str());

  // Built once and used for both the page's figures and the plot files, so they show the same
  // totals.
  const TChartData Chart = ChartOf(Comparison);
  const std::vector<TOutputOptions::TDestination> Places = Options.Output.Destinations();
  try {
    // The figures are drawn only when some destination is HTML. Places serves this question alone;
    // WriteResults works out the destinations again.
    const bool Page = std::any_of(Places.begin(), Places.end(),
                                  [](const auto& Place) { return Place.Format == TOutputFormat::Html; });
    const TOutputDocument Document = ComparisonDocument(Comparison, Page ? PageFigures(Chart) : TPrecisionFigures{});
    if (!WriteResults(CompareCommand, Options.Output, Document)) return 1;
    // Tested after the tables are written, so a user who asked for a plot of files without totals
    // still gets the comparison, together with exit code 1.
    if (!Options.Plots.empty() && Chart.Points.empty())
      return Fail("nothing to plot: the files hold no benchmark totals");
    // Charts are written last and in order; an error at one leaves the earlier ones in place and
    // the later ones unwritten.
    for (const auto& [Path, Format] : Options.Plots) WriteOutputFile(Path, RenderBarChart(Chart, Format));
  } catch (const TFileError& Error) {
    return Fail(Error.what());
  } catch (const TChartError& Error) {
    return Fail(Error.what());
  }
  return 0;
}

TCommandActions DefineCompare(CLI::App& Command)
{
  // Shared ownership, because the option callbacks and the two returned functions use the record
  // after this function has returned.
  auto Options = std::make_shared<TCompareCommandOptions>();
  Command
      .add_option("FILE", Options->Files,
                  "Benchmark or validation report files or bench results, one or more per machine")
      ->type_name("")
      ->required()
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  Options->Output.Define(Command);
  Command
      .add_option("--baseline", Options->Compare.Baseline,
                  "The label of the machine the ratios refer to (default: that of the first file)")
      ->type_name("LABEL");
  // The range starts at 1, so section 0 is refused while the line is read.
  CLI::Option* Section = AsCount(Command.add_option_function<std::size_t>(
                                     "--section",
                                     [Options](std::size_t Number) {
                                       Options->Compare.Sections = TSectionChoice::Numbered;
                                       Options->Compare.SectionNumber = Number;
                                     },
                                     "Use section N of each file, 1 the oldest (default: the latest)"),
                                 1, std::numeric_limits<std::size_t>::max());
  // Both options set Compare.Sections; excluding each other makes giving both an error instead of
  // letting one overwrite the other.
  Command
      .add_flag_callback(
          "--all-sections", [Options] { Options->Compare.Sections = TSectionChoice::All; },
          "Show every section's total and the spread between them; ratios use the latest")
      ->excludes(Section);
  // Kept as raw text, since FILE=LABEL can be split only once all the files are known, and they
  // may follow on the line.
  Command.add_option("--label", Options->LabelTexts, "The label of one of the files (repeatable)")
      ->type_name("FILE=LABEL")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  Command
      .add_option("--plot", Options->PlotFiles,
                  "Also draw the totals as grouped bars per precision into FILE.svg or FILE.png, as --out with such a "
                  "name does (repeatable)")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->type_name("FILE");
  SetCommandFooter(
      Command,
      "Reads the report files that 'vemrix -B' and 'vemrix -V' write on each machine "
      "(Vemrix_<version>_Benchmark_<tag>.txt, Vemrix_<version>_Validation_<tag>.txt). A machine is "
      "labelled by the tag in its file names; files of one kind that share a tag are labelled by "
      "their processor description instead, or by their path when that is shared too. A benchmark "
      "and a validation file with one label are one machine.\n"
      "Output, per precision: a row per candidate, fastest on the baseline first, with the total "
      "of each machine (score 1 + score 2 of the section's fastest run; 1 = 1/300 s per 4,001,000 "
      "calls; lower is faster; Failed for a failure line, - where the machine has no line), its "
      "ratio to the baseline's total, and the verdict where validation files are given (Failed when "
      "any run failed); then each machine's fastest candidate and the geometric mean of its ratios. "
      "Then the geometric means per precision and over all (over the candidates with a total on both "
      "machines), and the candidates whose verdict differs between machines. csv gives one row per "
      "candidate and machine; json one object with machines, results, verdict_changes and "
      "problems; html the fleet page, which adds a table of the machines (processor, operating "
      "system, files, sections, date of the latest section) and each precision's chart above its "
      "table, all charts on one scale; --out FILE.svg or FILE.png draws the totals as bars, as --plot does.\n"
      "It reads what 'vemrix-cli bench --format json' writes as well (told apart by its content; a "
      "candidate shows the median of its repetitions). With repeated runs on a machine and on the "
      "baseline (a bench run's repetitions, or with --all-sections three or more sections), the column "
      "'ratio of runs' gives the ratio from all of them (Hodges-Lehmann) with its 95 % interval, and "
      "'~' where the Mann-Whitney U test cannot tell the machines apart (p >= 0.05). Overall, the "
      "runs' geometric means over the candidates every run measured are compared the same way, in "
      "the headline and the geometric-mean table.\n"
      "A line that is no report line is skipped and named on standard error as file:line: reason.",
      "a file could not be read or is not a report file, a file lacks the section asked for, or "
      "the output or the plot could not be written");
  // The check works on the shared record and the run reads what it left there, so Run without
  // Check would miss the plots and labels.
  return {[Options] { return CheckCompareOptions(*Options); }, [Options] { return RunCompare(*Options); }};
}

}  // namespace

// A const object at namespace scope is local to its source file unless declared extern before; the
// declaration in CliCommands.h is what lets the command table refer to this one.
const TCliCommand CompareCommand = {"compare", "Compare the report files of several machines, as tables or a bar chart",
                                    DefineCompare};
