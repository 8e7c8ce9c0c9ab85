// The tag that names the machine in report file names, and the three report file names.
#pragma once

#include <string>

#include "sysinfo/QuorvaneCPUID.h"

// A processor core's target name alone ("Dothan"); a generic target also carries vendor,
// family and model in decimal ("Blended_SSE2_Intel_F6_M15").
std::string GetCpuFileTag(TBenchTarget Target = BenchTarget, const TProcessorInfo& Info = ProcessorInfo);

// "Vemrix_<version>_Validation_<tag>.txt" and its Benchmark and Results siblings, without a
// directory: the reports live in the current directory.
struct TReportFileNames {
  std::string Validation;  // appended to by Validate All
  std::string Benchmark;   // appended to by Benchmark All
  std::string Results;     // proposed when the report is saved
};
TReportFileNames GetReportFileNames(const std::string& CpuFileTag = GetCpuFileTag());
