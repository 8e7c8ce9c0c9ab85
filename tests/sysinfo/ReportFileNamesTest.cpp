/*
 * Checks the text that tells report files apart: the tag made from a target and a processor, and
 * the three file names made from a tag.
 */
#include "sysinfo/ReportFileNames.h"

#include <gtest/gtest.h>

namespace {

TEST(ReportFileNamesTest, CoreTargetsNameTheFilesAloneGenericOnesAddVendorFamilyAndModel)
{
  TProcessorInfo Info;
  Info.Vendor = pvIntel;
  Info.Family = 6;
  Info.Model = 15;
  // The same Info goes into all four calls, but only the first two tags take anything from it.
  EXPECT_EQ(GetCpuFileTag(btBlendedSSE2, Info), "Blended_SSE2_Intel_F6_M15");
  EXPECT_EQ(GetCpuFileTag(btRTLReplacement, Info), "RTLReplacement_Intel_F6_M15");
  EXPECT_EQ(GetCpuFileTag(btDothan, Info), "Dothan");
  EXPECT_EQ(GetCpuFileTag(btAMD64X2, Info), "AMD_64X2");
}

TEST(ReportFileNamesTest, TheThreeNamesCarryProgramVersionAndTag)
{
  const TReportFileNames Names = GetReportFileNames("Dothan");
  EXPECT_EQ(Names.Validation, "Vemrix_" EXPECTED_PROGRAM_VERSION "_Validation_Dothan.txt");
  EXPECT_EQ(Names.Benchmark, "Vemrix_" EXPECTED_PROGRAM_VERSION "_Benchmark_Dothan.txt");
  EXPECT_EQ(Names.Results, "Vemrix_" EXPECTED_PROGRAM_VERSION "_Results_Dothan.txt");
}

}  // namespace
