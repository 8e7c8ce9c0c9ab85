// The CPUID dump reader and the identification on arbitrary dumps: a dump is either refused
// with TCpuidDumpError or read, and a dump that was read identifies a processor, chooses its
// target and describes it without fault.
#include <optional>
#include <sstream>

#include "FuzzSupport.h"
#include "sysinfo/CpuDescription.h"
#include "sysinfo/CpuidDump.h"
#include "sysinfo/QuorvaneCPUID.h"
#include "sysinfo/ReportFileNames.h"
#include "sysinfo/SystemInfoUnit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  std::istringstream Text(TextOf(Data, Size));
  std::optional<TCpuidDump> Dump;
  try {
    Dump = TCpuidDump::Parse(Text, "fuzz");
  } catch (const TCpuidDumpError&) {
    return 0;
  }
  FUZZ_CHECK(Dump->ProcessorCount() >= 1);
  const TProcessorInfo Info = IdentifyProcessor(*Dump);
  const TBenchTarget Target = ChooseBenchTarget(Info);
  FUZZ_CHECK(Target < BenchTargetCount);
  FUZZ_CHECK(!GetCpuFileTag(Target, Info).empty());
  GetVendorFeatureText(Info);
  DescribeCpu(*Dump, 1.7293e9, '.');
  return 0;
}
