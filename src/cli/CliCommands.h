// The subcommands of vemrix-cli. Each takes the arguments after its name and returns the
// process exit code: 0 done, 1 the work itself failed, 2 the command line was wrong.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

class TSession;

using TCliArguments = std::vector<std::string>;

// What is wrong with a command line, or nothing when it is right.
using TArgumentsError = std::optional<std::string>;

struct TCliCommand {
  const char* Name;
  const char* Usage;  // one line: the command and its arguments
  int (*Run)(const TCliArguments& Arguments);
  // Reads the arguments as Run reads them and does none of the work. Run refuses exactly the
  // command lines this refuses, with the same message.
  TArgumentsError (*CheckArguments)(const TCliArguments& Arguments);
};

// A command's CheckArguments from its parse function, which fills TOptions from the
// arguments or says what is wrong with them.
template <class TOptions, TArgumentsError (*Parse)(const TCliArguments&, TOptions&)>
TArgumentsError CheckArgumentsWith(const TCliArguments& Arguments)
{
  TOptions Options;
  return Parse(Arguments, Options);
}

// The subcommands, each defined in its own file and listed in CliCommands.cpp.
extern const TCliCommand ListCommand;
extern const TCliCommand EvalCommand;
extern const TCliCommand AccuracyCommand;
extern const TCliCommand ValidateCommand;
extern const TCliCommand SysinfoCommand;
extern const TCliCommand BenchCommand;

// Every subcommand, in the order the usage lists them.
std::span<const TCliCommand* const> CliCommandTable();

// Runs the command the first argument names with the arguments after it; an empty or
// unknown command prints the usage to standard error and gives 2.
int RunCli(const TCliArguments& CommandLine);

// Prints a wrong command line's message and the command's usage to standard error; returns 2.
int CliUsageError(const TCliCommand& Command, const std::string& Message);

// Runs the session's start-up, as the window runs its own before any run; false, after saying
// why on standard error, when it could not start.
bool StartSession(const TCliCommand& Command, TSession& Session);
