#include "session/CurrentReportHeader.h"

#include "platform/Files.h"
#include "report/ReportFile.h"
#include "sysinfo/CpuDescription.h"
#include "sysinfo/SystemInfoUnit.h"

TReportSectionHeader CurrentReportHeader(const std::string& Job)
{
  // One read after the other, in the order the header lines show them; the date is a named
  // step, since the operands of + may be evaluated in either order.
  TReportSectionHeader Header;
  const std::string Date = CurrentShortDate();
  Header.Timestamp = Date + " " + CurrentLongTime();
  Header.Executable = ExecutableFileName();
  Header.Job = Job;
  Header.ProgramVersion = GetProgramVersion();
  Header.CompilerSettings = GetCompilerSettings();
  Header.OsDescription = GetOsDescription();
  Header.CpuDescription = GetCpuDescription();
  Header.VendorFeatureText = GetVendorFeatureText();
  return Header;
}
