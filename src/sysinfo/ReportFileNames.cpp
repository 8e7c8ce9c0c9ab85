/*
 * Joins the processor tag and the program version into report file names, so the three names of
 * one call differ only in their middle word.
 */
#include "sysinfo/ReportFileNames.h"

#include "sysinfo/SystemInfoUnit.h"

std::string GetCpuFileTag(TBenchTarget Target, const TProcessorInfo& Info)
{
  std::string Tag(BenchTargetNames[Target]);
  if (!IsGenericTarget(Target)) return Tag;
  Tag.append("_").append(VendorNames[Info.Vendor]);
  Tag.append("_F").append(std::to_string(Info.Family));
  Tag.append("_M").append(std::to_string(Info.Model));
  return Tag;
}

TReportFileNames GetReportFileNames(const std::string& CpuFileTag)
{
  const std::string Prefix = "Vemrix_" + GetProgramVersion() + "_";
  // The order must follow the fields of TReportFileNames: Validation, Benchmark, Results.
  return {Prefix + "Validation_" + CpuFileTag + ".txt", Prefix + "Benchmark_" + CpuFileTag + ".txt",
          Prefix + "Results_" + CpuFileTag + ".txt"};
}
