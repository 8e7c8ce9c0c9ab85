#include "sysinfo/ProgramStart.h"

#include "platform/X87State.h"
#include "sysinfo/QuorvaneCPUID.h"

void StartProgram()
{
  LoadStartControlWord();
  InitialiseProcessorInfo();
}
