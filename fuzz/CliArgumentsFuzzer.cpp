// The command-line reading of every vemrix-cli subcommand on arbitrary arguments, under the
// program's own x87 control word: the first byte chooses the command, the rest are its
// arguments separated by NUL bytes. Reading must not fault or hang, and a command line that
// the reading refuses is refused by the command itself, with exit code 2, before any work.
#include <fcntl.h>
#include <unistd.h>

#include "FuzzSupport.h"
#include "cli/CliCommands.h"
#include "numeric/FloatingPointControl.h"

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

// Runs the command with its usage message going nowhere.
int RunQuietly(const TCliCommand& Command, const TCliArguments& Arguments)
{
  static const int Nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const int Stderr = dup(STDERR_FILENO);
  dup2(Nowhere, STDERR_FILENO);
  const int ExitCode = Command.Run(Arguments);
  dup2(Stderr, STDERR_FILENO);
  close(Stderr);
  return ExitCode;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  LoadStartControlWord();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  if (Size == 0) return 0;
  const auto Commands = CliCommandTable();
  const TCliCommand& Command = *Commands[Data[0] % Commands.size()];
  FUZZ_CHECK(Command.CheckArguments != nullptr);
  const TCliArguments Arguments = ArgumentsOf(TextOf(Data + 1, Size - 1));
  const uint16_t ControlWord = X87GetControlWord();

  const TArgumentsError Error = Command.CheckArguments(Arguments);
  FUZZ_CHECK(X87GetControlWord() == ControlWord);
  if (Error) {
    FUZZ_CHECK(!Error->empty());
    FUZZ_CHECK(RunQuietly(Command, Arguments) == 2);
  }
  return 0;
}
