// vemrix-cli: the tool's logic without a window, for scripting and debugging.
#include "cli/CliCommands.h"
#include "platform/BrokenPipe.h"
#include "platform/FileSizeLimit.h"
#include "platform/StandardOutput.h"
#include "sysinfo/ProgramStart.h"

int main(int argc, char** argv)
{
  StartProgram();
  // A reader of standard error that goes away must not end a run before its --out is written.
  IgnoreBrokenPipe();
  CloseStandardOutputAtExit("vemrix-cli");
  IgnoreFileSizeLimitSignal();
  return RunCli(TCliArguments(argv + 1, argv + argc));
}
