// The subcommands of vemrix-cli. Each takes the arguments after its name and returns the
// process exit code: 0 done, 1 the work itself failed, 2 the command line was wrong.
#pragma once

#include <string>
#include <vector>

using TCliArguments = std::vector<std::string>;

struct TCliCommand {
  const char* Name;
  const char* Usage;  // one line: the command and its arguments
  int (*Run)(const TCliArguments& Arguments);
};

// The subcommands, each defined in its own file and listed in CliMain.cpp.
extern const TCliCommand ListCommand;
extern const TCliCommand EvalCommand;
extern const TCliCommand AccuracyCommand;
extern const TCliCommand ValidateCommand;
// extern const TCliCommand ListCommand;   (for example)
extern const TCliCommand SysinfoCommand;
extern const TCliCommand BenchCommand;

// Prints a wrong command line's message and the command's usage to standard error; returns 2.
int CliUsageError(const TCliCommand& Command, const std::string& Message);
