// The subcommands of vemrix-cli and the program's command-line reading (CLI11). Each command
// binds its options to a record of its own; its work returns the process exit code: 0 done,
// 1 the work itself failed, 2 the command line was wrong.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "benchmark/InterleavedRounds.h"
#include "candidates/CandidateRegistry.h"

class TSession;

using TCliArguments = std::vector<std::string>;

// What is wrong with a command line, or nothing when it is right.
using TArgumentsError = std::optional<std::string>;

// A command once its options are bound: what can only be checked when the whole command line
// has been read (a name in its precision's list, a number in that precision's range), and
// the work. Check does none of the work; Run runs only after Check has passed.
struct TCommandActions {
  std::function<TArgumentsError()> Check;
  std::function<int()> Run;
};

struct TCliCommand {
  const char* Name;
  const char* Summary;  // one line, for the program's list of commands
  // Gives Command (already named) its options, help text and exit codes.
  TCommandActions (*Define)(CLI::App& Command);
};

// The subcommands, each defined in its own file and listed in CliCommands.cpp.
extern const TCliCommand ListCommand;
extern const TCliCommand EvalCommand;
extern const TCliCommand AccuracyCommand;
extern const TCliCommand ValidateCommand;
extern const TCliCommand SysinfoCommand;
extern const TCliCommand BenchCommand;
extern const TCliCommand CompareCommand;

// Every subcommand, in the order the help lists them.
std::span<const TCliCommand* const> CliCommandTable();

// Reads the whole command line and runs the command it names. --help (of the program or of a
// command) and --version print to standard output and give 0; a wrong command line prints
// what is wrong to standard error and gives 2.
int RunCli(const TCliArguments& CommandLine);

// Reads the command line as RunCli does and runs nothing: what is wrong with it, if anything.
TArgumentsError CheckCliArguments(const TCliArguments& CommandLine);

// Helpers the commands share.

// The same with the message every command gives for a word that names none.
TArgumentsError ReadPrecision(const std::string& Word, TPrecision& Precision);

// A candidate by its place: the precision's list and the index in it.
using TChosenCandidate = TFieldCandidate;

// The candidates a command over many runs: no word, every candidate of every precision; a
// precision word (in any case), its list; names, those candidates, in the named precision or
// else in every list that holds them. --filter keeps those whose name the regular expression
// finds. The extended list first, then double, then single, each in its own order.
struct TCandidateChoice {
  std::vector<std::string> Words;
  std::string Filter;
  std::vector<TChosenCandidate> Chosen;  // once checked

  void Define(CLI::App& Command);
  // Says which word names nothing, that the filter is no regular expression, or that
  // nothing is left to run.
  TArgumentsError Check();
};

// Each paragraph ("\n" between them) as lines of at most 80 characters, broken at blanks, an
// empty line between paragraphs; for a terminal, since CLI11 prints a footer as it is given.
std::string Wrapped(const std::string& Paragraphs);

// Ends a command's help with its paragraphs (what it does and prints, "\n" between them) and
// its exit codes, with what "the work failed" means for it (empty when its work cannot fail);
// wrapped for a terminal.
void SetCommandFooter(CLI::App& Command, const std::string& Paragraphs, const std::string& WhenTheWorkFailed);

// Runs the session's start-up, as the window runs its own before any run; false, after saying
// why on standard error, when it could not start.
bool StartSession(const TCliCommand& Command, TSession& Session);
