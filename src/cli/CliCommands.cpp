#include "cli/CliCommands.h"

#include <cstdio>
#include <exception>

#include "session/Session.h"

namespace {

struct TNoOptions {};

TArgumentsError ParseVersionArguments(const TCliArguments& Arguments, TNoOptions&)
{
  if (!Arguments.empty()) return "unexpected argument '" + Arguments[0] + "'";
  return std::nullopt;
}

int RunVersion(const TCliArguments& Arguments);

const TCliCommand VersionCommand = {"--version", "vemrix-cli --version", RunVersion,
                                    CheckArgumentsWith<TNoOptions, ParseVersionArguments>};

int RunVersion(const TCliArguments& Arguments)
{
  TNoOptions Options;
  if (const TArgumentsError Error = ParseVersionArguments(Arguments, Options))
    return CliUsageError(VersionCommand, *Error);
  std::printf("vemrix-cli %d.%d.%d\n", VEMRIX_VERSION_MAJOR, VEMRIX_VERSION_MINOR,
              VEMRIX_VERSION_PATCH);
  return 0;
}

const TCliCommand* const Commands[] = {
    &VersionCommand,
    &ListCommand,
    &EvalCommand,
    &AccuracyCommand,
    &ValidateCommand,
    &SysinfoCommand,
    &BenchCommand,
};

int PrintUsage(std::FILE* Stream)
{
  std::fprintf(Stream, "usage:\n");
  for (const TCliCommand* Command : Commands) std::fprintf(Stream, "  %s\n", Command->Usage);
  return 2;
}

}  // namespace

std::span<const TCliCommand* const> CliCommandTable() { return Commands; }

int RunCli(const TCliArguments& CommandLine)
{
  if (CommandLine.empty()) {
    std::fprintf(stderr, "vemrix-cli: no command given\n");
    return PrintUsage(stderr);
  }
  for (const TCliCommand* Command : Commands) {
    if (CommandLine[0] == Command->Name)
      return Command->Run(TCliArguments(CommandLine.begin() + 1, CommandLine.end()));
  }
  std::fprintf(stderr, "vemrix-cli: unknown command '%s'\n", CommandLine[0].c_str());
  return PrintUsage(stderr);
}

int CliUsageError(const TCliCommand& Command, const std::string& Message)
{
  std::fprintf(stderr, "vemrix-cli %s: %s\nusage: %s\n", Command.Name, Message.c_str(),
               Command.Usage);
  return 2;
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
