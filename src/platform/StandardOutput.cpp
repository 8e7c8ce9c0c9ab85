#include "platform/StandardOutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* ProgramName = "";

void CloseStandardOutput()
{
  const bool Failed = std::ferror(stdout) != 0;
  errno = 0;
  const bool CloseFailed = std::fclose(stdout) != 0;
  if (!Failed && !CloseFailed) return;
  // The error of an earlier write is known only as the stream's error flag.
  if (CloseFailed && errno != 0) std::fprintf(stderr, "%s: write error: %s\n", ProgramName, std::strerror(errno));
  else std::fprintf(stderr, "%s: write error\n", ProgramName);
  // Exit handlers are running; a second exit would be undefined.
  ::_exit(EXIT_FAILURE);
}

}  // namespace

void CloseStandardOutputAtExit(const char* Program)
{
  ProgramName = Program;
  std::atexit(CloseStandardOutput);
}

bool FlushStandardOutput() { return std::fflush(stdout) == 0 && std::ferror(stdout) == 0; }
