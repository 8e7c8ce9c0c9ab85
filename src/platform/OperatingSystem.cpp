/*
 * Wraps system queries; a failed uname throws, while a missing os-release text or host name comes
 * back as an empty string.
 */
#include "platform/OperatingSystem.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

TKernelIdentity RunningKernel()
{
  utsname Kernel;
  if (uname(&Kernel) != 0) throw std::system_error(errno, std::system_category(), "uname");
  return {Kernel.release, Kernel.version};
}

std::string ReadOsRelease()
{
  for (const char* Path : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream OsRelease(Path);
    if (OsRelease) {
      std::ostringstream Text;
      Text << OsRelease.rdbuf();
      return Text.str();
    }
  }
  return {};
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::string HostName()
{
  // The call gets one byte less than the zeroed buffer, so the name stays terminated even if it
  // fills the space.
  char Name[256] = {};
  if (::gethostname(Name, sizeof Name - 1) != 0) return {};
  return Name;
}
