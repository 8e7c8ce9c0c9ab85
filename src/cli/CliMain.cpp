// vemrix-cli: the tool's logic without a window, for scripting and debugging.
#include "cli/CliCommands.h"
#include "platform/FileSizeLimit.h"
#include "sysinfo/ProgramStart.h"

int main(int argc, char** argv)
{
  StartProgram();
  IgnoreFileSizeLimitSignal();
  return RunCli(TCliArguments(argv + 1, argv + argc));
}
