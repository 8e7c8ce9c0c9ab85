// Recorded and synthetic CPUID dumps for the system information tests.
#pragma once

#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>

#include "sysinfo/CpuidDump.h"
#include "sysinfo/QuorvaneCPUID.h"

// One of the recorded dumps in tests/sysinfo/dumps, by file name without ".txt".
inline TCpuidDump LoadTestDump(const std::string& Name)
{
  return TCpuidDump::Load(std::string(VEMRIX_TEST_DUMPS) + "/" + Name + ".txt");
}

inline TCpuidDump DumpFromText(const std::string& Text)
{
  std::istringstream Stream(Text);
  return TCpuidDump::Parse(Stream, "synthetic");
}

// A dump of a machine that may lack CPUID, an x87 unit or the operating system's SSE support.
class TAdjustedDump : public TCpuidDump {
 public:
  explicit TAdjustedDump(TCpuidDump Dump) : TCpuidDump(std::move(Dump)) {}
  bool CpuidSupported() override { return HasCpuid; }
  bool FpuPresent() override { return HasFpu; }
  bool SseInstructionRuns() override { return SseRuns; }
  bool HasCpuid = true, HasFpu = true, SseRuns = true;
};

inline void PrintTo(const TCpuidResult& R, std::ostream* Out)
{
  char Text[40];
  std::snprintf(Text, sizeof Text, "%08X-%08X-%08X-%08X", R.Eax, R.Ebx, R.Ecx, R.Edx);
  *Out << Text;
}

inline std::ostream& operator<<(std::ostream& Out, const TProcessorInfo& Info)
{
  return Out << "{" << VendorNames[Info.Vendor] << ", signature 0x" << std::hex << Info.Signature << std::dec
             << ", family " << int(Info.Family) << ", model " << int(Info.Model) << ", base model "
             << int(Info.BaseModel) << ", caches " << Info.L1CodeCacheSize << "/" << Info.L1DataCacheSize << "/"
             << Info.L2CacheSize << "/" << Info.L3CacheSize << ", " << FeatureMemberNames(Info.Features) << "}";
}
