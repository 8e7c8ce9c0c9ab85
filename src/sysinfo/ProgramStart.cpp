/*
 * Runs the processor set-up, x87 control word first, ahead of the handling of failed output, which
 * only user programs add.
 */
#include "sysinfo/ProgramStart.h"

#include "platform/BrokenPipe.h"
#include "platform/FileSizeLimit.h"
#include "platform/StandardOutput.h"
#include "platform/X87State.h"
#include "sysinfo/QuorvaneCPUID.h"

void StartProgram()
{
  LoadStartControlWord();
  InitialiseProcessorInfo();
}

void StartUserProgram(const char* Program)
{
  StartProgram();
  IgnoreBrokenPipe();
  CloseStandardOutputAtExit(Program);
  IgnoreFileSizeLimitSignal();
}
