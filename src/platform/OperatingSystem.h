// What the system says of itself: the running kernel, the distribution's os-release text, and
// whether the standard error goes to a terminal.
#pragma once

#include <string>

// uname's release and version of the running kernel.
struct TKernelIdentity {
  std::string Release;
  std::string Version;
};

// Raises std::system_error when uname fails.
TKernelIdentity RunningKernel();

// The text of /etc/os-release, or of /usr/lib/os-release when the first is missing; empty
// when neither can be read.
std::string ReadOsRelease();

// Whether the standard error is a terminal, where a progress line may be redrawn in place.
bool StandardErrorIsTerminal();

// The machine's host name; empty when it cannot be read.
std::string HostName();
