/*
 * Reads the clock, the program and the machine one after the other and formats the results as the
 * two header lines of a section. Nothing is kept between calls, so each section gets fresh values.
 */
#include "session/ReportHeaderLines.h"

#include "platform/Files.h"
#include "report/ReportFile.h"
#include "sysinfo/CpuDescription.h"
#include "sysinfo/SystemInfoUnit.h"

THeaderLines ReportHeaderLines(const std::string& Job)
{
  // Named steps, since the order of evaluation of function arguments is unspecified.
  const std::string Date = CurrentShortDate();
  const std::string Time = CurrentLongTime();
  const std::string Executable = ExecutableFileName();
  const std::string Version = GetProgramVersion();
  const std::string Settings = GetCompilerSettings();
  const std::string Header1 = FormatReportHeader1(Job, Date, Time, Executable, Version, Settings);
  const std::string Os = GetOsDescription();
  const std::string Cpu = GetCpuDescription();
  const std::string VendorFeatures = GetVendorFeatureText();
  return {Header1, FormatReportHeader2(Os, Cpu, VendorFeatures)};
}
