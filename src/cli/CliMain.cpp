// vemrix-cli: the tool's logic without a window, for scripting and debugging.
#include "cli/CliCommands.h"
#include "numeric/FloatingPointControl.h"
#include "platform/BrokenPipe.h"
#include "platform/StandardOutput.h"
#include "sysinfo/QuorvaneCPUID.h"

int main(int argc, char** argv)
{
  LoadStartControlWord();
  // A reader of standard error that goes away must not end a run before its --out is written.
  IgnoreBrokenPipe();
  CloseStandardOutputAtExit("vemrix-cli");
  InitialiseProcessorInfo();
  return RunCli(TCliArguments(argv + 1, argv + argc));
}
