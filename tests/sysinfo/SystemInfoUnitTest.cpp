/*
 * Checks the texts that describe the build and the machine. The compiler and version texts are
 * compared with EXPECTED_ macros set when the test is compiled, the feature and os-release texts
 * with tables written by hand. The operating system text is compared with one put together here
 * from uname and the os-release file, using OsReleaseValue, which the table test before it checks
 * on its own.
 */
#include "sysinfo/SystemInfoUnit.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <fstream>
#include <sstream>

namespace {

TEST(SystemInfoUnitTest, CompilerNameIsTheCompilerThatBuiltTheProgram)
{
  // The build system's own view of the compiler, "GCC 12.2.0" or "Clang 14.0.6".
  EXPECT_EQ(GetCompilerName(), EXPECTED_COMPILER_NAME);
}

TEST(SystemInfoUnitTest, ProgramVersionIsTheProjectVersionWithoutBuildNumber)
{
  TFileVersion Version;
  EXPECT_EQ(GetFileVersionText(Version), EXPECTED_FILE_VERSION);
  // The call above also fills Version, and its four numbers joined by dots must agree with the
  // text it returned.
  EXPECT_EQ(std::to_string(Version.Major) + "." + std::to_string(Version.Minor) + "." +
                std::to_string(Version.Release) + "." + std::to_string(Version.Build),
            EXPECTED_FILE_VERSION);
  EXPECT_EQ(GetProgramVersion(), EXPECTED_PROGRAM_VERSION);
}

TEST(SystemInfoUnitTest, VendorFeatureTextListsOnlyMmxAndTheSseFeatures)
{
  struct TCase {
    TProcessorVendor Vendor;
    TProcessorFeatures Features;
    const char* Text;
  } Cases[] = {
      {pvIntel, {pfFPU, pfMMX, pfSSE, pfSSE2}, "Intel MMX SSE SSE2"},
      {pvAMD,
       {pfFPU, pfTSC, pfCX8, pfSEP, pfCMOV, pfMMX, pfFXSR, pfSSE, pfSSE2, pfSSE3, pfMONITOR, pfCX16, pfX64, pfExtMMX,
        pfExt3DNow, pf3DNow},
       "AMD MMX SSE SSE2 SSE3"},
      {pvCentaur, {pfSSE3}, "Centaur (VIA) SSE3"},
      {pvUnknown, {}, "Unknown"},
  };
  // With no feature to list, the text is the vendor alone, without a trailing space.
  for (const TCase& Case : Cases) {
    TProcessorInfo Info;
    Info.Vendor = Case.Vendor;
    Info.Features = Case.Features;
    EXPECT_EQ(GetVendorFeatureText(Info), Case.Text);
  }
}

TEST(SystemInfoUnitTest, OsReleaseValuesAreUnquotedAndUnescaped)
{
  struct TCase {
    const char* OsRelease;
    const char* PrettyName;
  } Cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "Debian GNU/Linux 12 (bookworm)"},
      {"PRETTY_NAME=Plain\n", "Plain"},
      {"PRETTY_NAME='Single quoted \\\"as is\\\"'\n", "Single quoted \\\"as is\\\""},
      {"PRETTY_NAME=\"Say \\\"hi\\\" for \\$5 \\\\ \\n\"\n", "Say \"hi\" for $5 \\ \\n"},
      {"# PRETTY_NAME=\"a comment\"\nPRETTY_NAMES=x\nNAME=Only a name\n", ""},
  };
  // In double quotes a backslash is dropped only before a quote, a dollar sign or another
  // backslash, so the two characters \n stay as they are. A commented line and the longer key
  // PRETTY_NAMES do not match, and a missing key gives an empty text.
  for (const TCase& Case : Cases) {
    std::istringstream OsRelease(Case.OsRelease);
    EXPECT_EQ(OsReleaseValue(OsRelease, "PRETTY_NAME"), Case.PrettyName) << Case.OsRelease;
  }
}

TEST(SystemInfoUnitTest, OsDescriptionNamesTheDistributionAndTheKernel)
{
  utsname Kernel;
  ASSERT_EQ(uname(&Kernel), 0);
  std::ifstream OsRelease("/etc/os-release");
  if (!OsRelease) OsRelease.open("/usr/lib/os-release");
  const std::string PrettyName = OsReleaseValue(OsRelease, "PRETTY_NAME");
  EXPECT_EQ(GetOsDescription(), PrettyName + " (Linux." + Kernel.release + ") " + Kernel.version);
}

}  // namespace
