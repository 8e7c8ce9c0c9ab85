#include "cli/CliCommands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <set>
#include <sstream>
#include <utility>

#include <re2/re2.h>

#include "cli/CommandOutput.h"
#include "session/Session.h"

namespace {

const TCliCommand* const Commands[] = {
    &ListCommand, &EvalCommand, &AccuracyCommand, &ValidateCommand, &SysinfoCommand, &BenchCommand, &CompareCommand,
};

constexpr const char* ProgramName = "vemrix-cli";

std::string VersionText()
{
  return std::string(ProgramName) + " " + std::to_string(VEMRIX_VERSION_MAJOR) + "." +
         std::to_string(VEMRIX_VERSION_MINOR) + "." + std::to_string(VEMRIX_VERSION_PATCH);
}

// What reading a command line gives: the work to run, or the text to print and the exit code.
struct TCommandLineReading {
  std::function<int()> Run;  // empty when there is nothing to run
  int ExitCode = 0;
  std::string Text;  // help or version text (exit code 0), or what is wrong (exit code 2)
};

// What is wrong, the usage of the command it concerns, and where its help is.
TCommandLineReading UsageError(const CLI::App& Program, const std::string& Message)
{
  const std::vector<CLI::App*> Chosen = Program.get_subcommands();
  const CLI::App& Concerned = Chosen.empty() ? Program : *Chosen.front();
  const std::string Name = Chosen.empty() ? ProgramName : std::string(ProgramName) + " " + Concerned.get_name();
  return {{},
          2,
          Name + ": " + Message + "\n" + CLI::Formatter().make_usage(&Concerned, Name) + "Run '" + Name +
              " --help' for more information.\n"};
}

TCommandLineReading ReadCommandLine(const TCliArguments& CommandLine)
{
  CLI::App Program(
      "The Vemrix candidates without a window, for scripting and debugging: list "
      "them, run one on given inputs, validate, benchmark, measure accuracy, "
      "show what the program knows about the machine, and compare the report files of "
      "several machines.",
      ProgramName);
  Program.set_version_flag("--version", VersionText(), "Print the program's name and version and exit");
  Program.set_help_all_flag("--help-all", "Print this help and that of every command, and exit");
  // At most one command; that there is one is checked after the parse, so that an unknown
  // option is named rather than hidden behind CLI11's "A subcommand is required".
  Program.require_subcommand(0, 1);
  SetCommandFooter(Program, "Run 'vemrix-cli COMMAND --help' for a command's options and output.",
                   "the command's work failed (each command says when)");
  Program.get_formatter()->column_width(34);

  std::vector<std::pair<const CLI::App*, TCommandActions>> Defined;
  for (const TCliCommand* Command : Commands) {
    CLI::App* Subcommand = Program.add_subcommand(Command->Name, Command->Summary);
    // As before the parser arrived: an option given twice takes its last value.
    Subcommand->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    Subcommand->set_help_all_flag();  // only the program has it
    Defined.emplace_back(Subcommand, Command->Define(*Subcommand));
  }

  try {
    // CLI11 reads its arguments from the back.
    Program.parse(TCliArguments(CommandLine.rbegin(), CommandLine.rend()));
  } catch (const CLI::CallForHelp&) {
    return {{}, 0, Program.help()};
  } catch (const CLI::CallForAllHelp&) {
    // The whole reference (the manual page is made from it): the program's help, then each
    // command's own, with its output and exit codes, which CLI11's short form leaves out.
    std::string Text = Program.help();
    for (const auto& [Subcommand, Actions] : Defined) {
      const std::string Help = Subcommand->help(ProgramName);
      const std::size_t AfterSummary = Help.find('\n') + 1;  // the summary is one line
      Text += "\nCommand " + Subcommand->get_name() + ":\n  " + Help.substr(0, AfterSummary) + "\n" +
              Help.substr(AfterSummary);
    }
    return {{}, 0, Text};
  } catch (const CLI::CallForVersion& Version) {
    return {{}, 0, std::string(Version.what()) + "\n"};
  } catch (const CLI::ParseError& Error) {
    // CLI11 would only say that the word was not expected.
    if (Program.get_subcommands().empty() && !CommandLine.empty() && !CommandLine[0].starts_with('-'))
      return UsageError(Program, "unknown command '" + CommandLine[0] + "'");
    return UsageError(Program, Error.what());
  }
  if (Program.get_subcommands().empty()) return UsageError(Program, "no command given");

  const CLI::App* Chosen = Program.get_subcommands().front();
  const auto Found =
      std::find_if(Defined.begin(), Defined.end(), [Chosen](const auto& Entry) { return Entry.first == Chosen; });
  const TCommandActions& Actions = Found->second;
  if (Actions.Check)
    if (const TArgumentsError Error = Actions.Check()) return UsageError(Program, *Error);
  return {Actions.Run, 0, ""};
}

}  // namespace

std::span<const TCliCommand* const> CliCommandTable() { return Commands; }

int RunCli(const TCliArguments& CommandLine)
{
  RememberCommandLineForOutput(CommandLine);
  const TCommandLineReading Reading = ReadCommandLine(CommandLine);
  if (Reading.Run) return Reading.Run();
  std::fputs(Reading.Text.c_str(), Reading.ExitCode == 0 ? stdout : stderr);
  return Reading.ExitCode;
}

TArgumentsError CheckCliArguments(const TCliArguments& CommandLine)
{
  TCommandLineReading Reading = ReadCommandLine(CommandLine);
  if (Reading.ExitCode != 0) return std::move(Reading.Text);
  return std::nullopt;
}

TArgumentsError ReadPrecision(const std::string& Word, TPrecision& Precision)
{
  const std::optional<TPrecision> Named = ParsePrecision(Word);
  if (!Named) return "unknown precision '" + Word + "' (" + PrecisionWordList() + ")";
  Precision = *Named;
  return std::nullopt;
}

void TCandidateChoice::Define(CLI::App& Command)
{
  Command.add_option("CANDIDATES", Words,
                     "Nothing: every candidate of every precision; " + PrecisionWordList() +
                         " (any case): that list; then names, as 'vemrix-cli list' gives them");
  Command.add_option("--filter", Filter, "Only the candidates whose name this regular expression finds (RE2 syntax)")
      ->option_text("REGEX");
}

TArgumentsError TCandidateChoice::Check()
{
  std::vector<TPrecision> Precisions(AllPrecisions.begin(), AllPrecisions.end());
  auto Names = Words.begin();
  if (Names != Words.end())
    if (const std::optional<TPrecision> Named = ParsePrecision(*Names)) {
      Precisions = {*Named};
      ++Names;
    }
  const std::set<std::string> Wanted(Names, Words.end());
  for (const std::string& Name : Wanted) {
    const bool Known = std::any_of(Precisions.begin(), Precisions.end(),
                                   [&](TPrecision Precision) { return FindCandidate(Precision, Name) >= 0; });
    if (!Known)
      return "no candidate '" + Name + "'" +
             (Precisions.size() == 1 ? std::string(" in ") + PrecisionWord(Precisions[0]) : "");
  }
  // No candidate name needs a pattern near this long; a longer one is a typing error.
  constexpr size_t LongestFilter = 256;
  if (Filter.size() > LongestFilter) return "--filter is longer than " + std::to_string(LongestFilter) + " characters";
  // RE2 matches in time linear in the name, whatever the pattern: a backtracking matcher
  // spins for minutes on a pattern such as (.*)*Q.
  RE2::Options PatternOptions;
  PatternOptions.set_log_errors(false);
  const RE2 Pattern(Filter, PatternOptions);
  if (!Pattern.ok()) return "--filter '" + Filter + "' is not a regular expression: " + Pattern.error();
  Chosen.clear();
  for (TPrecision Precision : Precisions) {
    const std::vector<std::string>& Items = FunctionSelection(Precision).Items();
    for (int Index = 0; Index < static_cast<int>(Items.size()); ++Index)
      if ((Wanted.empty() || Wanted.contains(Items[Index])) && RE2::PartialMatch(Items[Index], Pattern))
        Chosen.push_back({Precision, Index});
  }
  if (Chosen.empty()) return "no candidate matches --filter '" + Filter + "'";
  return std::nullopt;
}

std::string Wrapped(const std::string& Paragraphs)
{
  constexpr std::size_t Width = 80;
  std::string Text;
  std::istringstream Input(Paragraphs);
  for (std::string Paragraph; std::getline(Input, Paragraph);) {
    if (!Text.empty()) Text += "\n\n";
    std::istringstream Words(Paragraph);
    std::size_t LineLength = 0;
    for (std::string Word; Words >> Word;) {
      if (LineLength > 0 && LineLength + 1 + Word.size() > Width) {
        Text += '\n';
        LineLength = 0;
      } else if (LineLength > 0) {
        Text += ' ';
        ++LineLength;
      }
      Text += Word;
      LineLength += Word.size();
    }
  }
  return Text;
}

void SetCommandFooter(CLI::App& Command, const std::string& Paragraphs, const std::string& WhenTheWorkFailed)
{
  const std::string Failed = WhenTheWorkFailed.empty() ? "" : "; 1 " + WhenTheWorkFailed;
  Command.footer(Wrapped(Paragraphs + "\nExit codes: 0 done" + Failed +
                         "; 2 the command line is wrong (what is wrong goes to standard error)."));
}

bool StartSession(const TCliCommand& Command, TSession& Session)
{
  try {
    Session.Start();
    return true;
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "vemrix-cli %s: %s\n", Command.Name, Error.what());
    return false;
  }
}
