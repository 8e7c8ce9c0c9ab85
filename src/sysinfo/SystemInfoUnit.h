// The texts that say under which operating system, with which program version and build,
// and on which processor maker with which instruction-set extensions a result was obtained.
// The long processor description is in CpuDescription.h.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

#include "sysinfo/QuorvaneCPUID.h"

struct TFileVersion {
  uint32_t Major = 0, Minor = 0, Release = 0, Build = 0;
};

// The compiler and its version that built the program, for instance "GCC 12.2.0".
std::string GetCompilerName();

// The build settings: "R- Q- O+".
std::string GetCompilerSettings();

// The version compiled into the program (the project's version and build number) into
// Version; returns it as "major.minor.release.build".
std::string GetFileVersionText(TFileVersion& Version);

// "major.minor.release" of the program, without the build number.
std::string GetProgramVersion();

// "<PRETTY_NAME> (Linux.<kernel release>) <kernel version>", from /etc/os-release (or
// /usr/lib/os-release) and uname; without a pretty name the text starts with " (Linux.".
// Raises std::system_error when uname fails.
std::string GetOsDescription();

// The value of Key in os-release text (KEY=value lines, the value optionally quoted), empty
// when the key is absent.
std::string OsReleaseValue(std::istream& OsRelease, std::string_view Key);

// The vendor's name, then " MMX", " SSE", " SSE2", " SSE3" for each of them the processor has.
std::string GetVendorFeatureText(const TProcessorInfo& Info = ProcessorInfo);
