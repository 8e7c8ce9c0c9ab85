// vemrix-cli: the tool's logic without a window, for scripting and debugging.
#include "cli/CliCommands.h"
#include "sysinfo/ProgramStart.h"

int main(int argc, char** argv)
{
  StartUserProgram("vemrix-cli");
  return RunCli(TCliArguments(argv + 1, argv + argc));
}
