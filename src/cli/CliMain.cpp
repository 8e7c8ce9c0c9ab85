// vemrix-cli: the tool's logic without a window, for scripting and debugging.
#include "cli/CliCommands.h"
#include "numeric/FloatingPointControl.h"
#include "sysinfo/QuorvaneCPUID.h"

int main(int argc, char** argv)
{
  LoadStartControlWord();
  InitialiseProcessorInfo();
  return RunCli(TCliArguments(argv + 1, argv + argc));
}
