// The command-line reading of vemrix-cli on arbitrary arguments, under the program's own x87
// control word: the first byte chooses a command (or none, so that the arguments go to the
// program itself), the rest are the arguments separated by NUL bytes. Reading must not fault
// or hang, and a command line that the reading refuses is refused by the program, with exit
// code 2, before any work.
#include <fcntl.h>
#include <unistd.h>

#include "FuzzSupport.h"
#include "cli/CliCommands.h"
#include "platform/X87State.h"
#include "sysinfo/ProgramStart.h"

namespace {

TCliArguments ArgumentsOf(const std::string& Text)
{
  TCliArguments Arguments;
  size_t Start = 0;
  for (size_t End; (End = Text.find('\0', Start)) != std::string::npos; Start = End + 1)
    Arguments.push_back(Text.substr(Start, End - Start));
  if (Start < Text.size()) Arguments.push_back(Text.substr(Start));
  return Arguments;
}

// Runs the program's reading with its message going nowhere.
int RunQuietly(const TCliArguments& CommandLine)
{
  static const int Nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const int Stderr = dup(STDERR_FILENO);
  dup2(Nowhere, STDERR_FILENO);
  const int ExitCode = RunCli(CommandLine);
  dup2(Stderr, STDERR_FILENO);
  close(Stderr);
  return ExitCode;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  StartProgram();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  if (Size == 0) return 0;
  const auto Commands = CliCommandTable();
  const size_t Choice = Data[0] % (Commands.size() + 1);
  TCliArguments CommandLine;
  if (Choice > 0) CommandLine.push_back(Commands[Choice - 1]->Name);
  for (std::string& Argument : ArgumentsOf(TextOf(Data + 1, Size - 1))) CommandLine.push_back(std::move(Argument));
  const uint16_t ControlWord = X87GetControlWord();

  const TArgumentsError Error = CheckCliArguments(CommandLine);
  FUZZ_CHECK(X87GetControlWord() == ControlWord);
  if (Error) {
    FUZZ_CHECK(!Error->empty());
    FUZZ_CHECK(RunQuietly(CommandLine) == 2);
  }
  return 0;
}
