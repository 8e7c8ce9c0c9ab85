// vemrix-cli: the tool's logic without a window, for scripting and debugging.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/CliCommands.h"
#include "numeric/FloatingPointControl.h"
#include "sysinfo/QuorvaneCPUID.h"

namespace {

int RunVersion(const TCliArguments&)
{
  std::printf("vemrix-cli %d.%d.%d\n", VEMRIX_VERSION_MAJOR, VEMRIX_VERSION_MINOR,
              VEMRIX_VERSION_PATCH);
  return 0;
}

const TCliCommand VersionCommand = {"--version", "vemrix-cli --version", RunVersion};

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

int CliUsageError(const TCliCommand& Command, const std::string& Message)
{
  std::fprintf(stderr, "vemrix-cli %s: %s\nusage: %s\n", Command.Name, Message.c_str(),
               Command.Usage);
  return 2;
}

int main(int argc, char** argv)
{
  LoadStartControlWord();
  InitialiseProcessorInfo();
  if (argc < 2) {
    std::fprintf(stderr, "vemrix-cli: no command given\n");
    return PrintUsage(stderr);
  }
  for (const TCliCommand* Command : Commands) {
    if (std::strcmp(argv[1], Command->Name) == 0)
      return Command->Run(TCliArguments(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "vemrix-cli: unknown command '%s'\n", argv[1]);
  return PrintUsage(stderr);
}
