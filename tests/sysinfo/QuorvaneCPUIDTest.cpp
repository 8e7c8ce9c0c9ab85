#include "sysinfo/QuorvaneCPUID.h"

#include <gtest/gtest.h>

#include "DumpTestSupport.h"
#include "sysinfo/ReportFileNames.h"

namespace {

// The leaf 1 EDX features of every processor since the Pentium 4 (EDX 0xBFEBFBFF, 0xAFE9FBFF,
// 0x178BFBFF and 0x078BFBFF all set these bits).
const TProcessorFeatures Sse2Era = {pfFPU, pfTSC, pfCX8, pfSEP, pfCMOV, pfMMX, pfFXSR, pfSSE, pfSSE2};

TProcessorFeatures With(TProcessorFeatures Features, std::initializer_list<TProcessorFeature> More)
{
  for (TProcessorFeature Feature : More) Features.Include(Feature);
  return Features;
}

struct TRecordedProcessor {
  const char* Dump;
  TProcessorInfo Expected;
  TBenchTarget Target;
  const char* FileTag;
};

// Worked out by hand from the registers of logical CPU #0 of each dump.
const TRecordedProcessor RecordedProcessors[] = {
    // Family F + extended family 1 = 16, so a generic target. Leaf 2 is empty; L1 from
    // 0x80000005 (0x40 each), L2 0x0200 from 0x80000006 ECX. ECX bit 3 (MONITOR) counts on
    // Intel only.
    {"amd-100f42-deneb",
     {pvAMD, 0x00100F42, 16, 4, 4, 64, 64, 512, 0,
      With(Sse2Era, {pfSSE3, pfCX16, pfX64, pfExtMMX, pfExt3DNow, pf3DNow})},
     btBlendedSSE2,
     "Blended_SSE2_AMD_F16_M4"},
    // Base model B + 16 x extended model 2 = 43; base model 11 with SSE3 makes it an X2.
    {"amd-20fb1-manchester",
     {pvAMD, 0x00020FB1, 15, 43, 11, 64, 64, 512, 0, With(Sse2Era, {pfSSE3, pfX64, pfExtMMX, pfExt3DNow, pf3DNow})},
     btAMD64X2,
     "AMD_64X2"},
    // Signature 0x630: 64 KB L2 whatever 0x80000006 says (ECX 0x00018140 would give 1).
    // EDX 0x0183F9FF: FXSR but no SSE; extended EDX 0xC1C7F9FF: no X64.
    {"amd-630-spitfire",
     {pvAMD,
      0x00000630,
      6,
      3,
      3,
      64,
      64,
      64,
      0,
      {pfFPU, pfTSC, pfCX8, pfSEP, pfCMOV, pfMMX, pfFXSR, pfExtMMX, pfExt3DNow, pf3DNow}},
     btBlendedMMX,
     "Blended_MMX_AMD_F6_M3"},
    // F + 8 = 23, model 1 + 16 x 7 = 113; extended EDX 0x2FD3FBFF: no 3DNow any more.
    {"amd-870f10-matisse",
     {pvAMD, 0x00870F10, 23, 113, 1, 32, 32, 512, 0, With(Sse2Era, {pfSSE3, pfCX16, pfX64, pfExtMMX})},
     btBlendedSSE2,
     "Blended_SSE2_AMD_F23_M113"},
    // Family 15 base model 5: AMD_64. ECX of leaf 1 is 0: no SSE3.
    {"amd-f5a-sledgehammer",
     {pvAMD, 0x00000F5A, 15, 5, 5, 64, 64, 1024, 0, With(Sse2Era, {pfX64, pfExtMMX, pfExt3DNow, pf3DNow})},
     btAMD64,
     "AMD_64"},
    // Leaf 2 bytes 7D 30 2C are overwritten by 0x80000005 (not Cyrix or Intel) and
    // 0x80000006 (model 15, not the Centaur models 7 and 8: ECX >> 16 = 0x0400).
    {"centaur-6f8-isaiah",
     {pvCentaur, 0x000006F8, 6, 15, 15, 64, 64, 1024, 0, With(Sse2Era, {pfSSE3, pfCX16, pfX64})},
     btBlendedSSE2,
     "Blended_SSE2_Centaur (VIA)_F6_M15"},
    // Model E + 16 x extended model 4 = 78 (0x4E): a later core, not Yonah. Leaf 2 names no
    // descriptor of the table (63 03 76 FF B5 F0 C3), and Intel's 0x80000005 is not read.
    {"intel-406e3-skylake",
     {pvIntel, 0x000406E3, 6, 78, 14, 0, 0, 256, 0, With(Sse2Era, {pfSSE3, pfMONITOR, pfCX16, pfX64})},
     btBlendedSSE2,
     "Blended_SSE2_Intel_F6_M78"},
    // Highest leaf 1: no caches; no leaf 0x80000000 recorded, so no extended features.
    // EDX 0x008003BF: no SEP, no CMOV.
    {"intel-543-p55c",
     {pvIntel, 0x00000543, 5, 4, 4, 0, 0, 0, 0, {pfFPU, pfTSC, pfCX8, pfMMX}},
     btRTLReplacement,
     "RTLReplacement_Intel_F5_M4"},
    // EDX 0x0000FBFF sets bit 11, but 0x617 < 0x633: no SEP. Leaf 2: 42 0A 06.
    {"intel-617-pentiumpro",
     {pvIntel, 0x00000617, 6, 1, 1, 8, 8, 256, 0, {pfFPU, pfTSC, pfCX8, pfCMOV}},
     btBlendedIA32,
     "Blended_IA32_Intel_F6_M1"},
    // 0x633 keeps SEP. Leaf 2: 43 08 0C.
    {"intel-633-klamath",
     {pvIntel, 0x00000633, 6, 3, 3, 16, 16, 512, 0, {pfFPU, pfTSC, pfCX8, pfSEP, pfCMOV, pfMMX}},
     btBlendedMMX,
     "Blended_MMX_Intel_F6_M3"},
    // EDX 0x0387F9FF: SSE without SSE2. Leaf 2 as Klamath's.
    {"intel-673-katmai",
     {pvIntel, 0x00000673, 6, 7, 7, 16, 16, 512, 0, {pfFPU, pfTSC, pfCX8, pfSEP, pfCMOV, pfMMX, pfFXSR, pfSSE}},
     btBlendedSSE,
     "Blended_SSE_Intel_F6_M7"},
    // Leaf 2: 7D 30 2C; 0x80000006 ECX >> 16 = 0x0800.
    {"intel-6d8-dothan", {pvIntel, 0x000006D8, 6, 13, 13, 32, 32, 2048, 0, Sse2Era}, btDothan, "Dothan"},
    // Leaf 2: 7F 30 2C; 0x80000006 gives 0x0200. ECX 0xC109: SSE3 and MONITOR, no CX16.
    {"intel-6e8-yonah",
     {pvIntel, 0x000006E8, 6, 14, 14, 32, 32, 512, 0, With(Sse2Era, {pfSSE3, pfMONITOR})},
     btYonah,
     "Yonah"},
    // Family 6 model 15 keeps the generic target.
    {"intel-6f6-merom",
     {pvIntel, 0x000006F6, 6, 15, 15, 32, 32, 2048, 0, With(Sse2Era, {pfSSE3, pfMONITOR, pfCX16, pfX64})},
     btBlendedSSE2,
     "Blended_SSE2_Intel_F6_M15"},
    // Leaf 2: 66 (L1D 8), 40 before any L2 (ignored), 70 (12 K micro-operations), 7B (512);
    // highest extended leaf 0x80000004, so leaf 2 gives the L2 size.
    {"intel-f27-northwood", {pvIntel, 0x00000F27, 15, 2, 2, 12, 8, 512, 0, Sse2Era}, btNorthwood, "Northwood"},
    // Leaf 2: 60 (L1D 16), 40 ignored, 70, 7D; 0x80000006 also 2048.
    {"intel-f43-prescott",
     {pvIntel, 0x00000F43, 15, 4, 4, 12, 16, 2048, 0, With(Sse2Era, {pfSSE3, pfMONITOR, pfCX16, pfX64})},
     btBlendedSSE2,
     "Blended_SSE2_Intel_F15_M4"},
    {"intel-f62-presler",
     {pvIntel, 0x00000F62, 15, 6, 6, 12, 16, 2048, 0, With(Sse2Era, {pfSSE3, pfMONITOR, pfCX16, pfX64})},
     btPresler,
     "Presler"},
};

void PrintTo(const TRecordedProcessor& Case, std::ostream* Out) { *Out << Case.Dump; }

class RecordedProcessorTest : public testing::TestWithParam<TRecordedProcessor> {};

TEST_P(RecordedProcessorTest, IdentifiesTheProcessorChoosesItsTargetAndNamesItsFiles)
{
  TCpuidDump Dump = LoadTestDump(GetParam().Dump);
  const TProcessorInfo Info = IdentifyProcessor(Dump);
  EXPECT_EQ(Info, GetParam().Expected);
  const TBenchTarget Target = ChooseBenchTarget(Info);
  EXPECT_EQ(BenchTargetNames[Target], BenchTargetNames[GetParam().Target]);
  EXPECT_EQ(GetCpuFileTag(Target, Info), GetParam().FileTag);
}

INSTANTIATE_TEST_SUITE_P(AllDumps, RecordedProcessorTest, testing::ValuesIn(RecordedProcessors),
                         [](const testing::TestParamInfo<TRecordedProcessor>& Info) {
                           std::string Name = Info.param.Dump;
                           for (char& C : Name)
                             if (!isalnum(static_cast<unsigned char>(C))) C = '_';
                           return Name;
                         });

// Leaf 0 lines with highest leaf 2, for a vendor's text.
const std::string IntelLeaf0 = "CPUID 00000000: 00000002-756E6547-6C65746E-49656E69\n";
const std::string AmdLeaf0 = "CPUID 00000000: 00000002-68747541-444D4163-69746E65\n";
const std::string CyrixLeaf0 = "CPUID 00000000: 00000002-69727943-64616574-736E4978\n";
const std::string CentaurLeaf0 = "CPUID 00000000: 00000002-746E6543-736C7561-48727561\n";

std::string Leaf1(const char* Eax, const char* Edx = "00000000", const char* Ecx = "00000000")
{
  return std::string("CPUID 00000001: ") + Eax + "-00000000-" + Ecx + "-" + Edx + "\n";
}

TEST(IdentifyProcessorTest, WithoutCpuidOnlyTheX87TestCounts)
{
  for (bool HasFpu : {true, false}) {
    // The dump's Intel leaves must not be read when the processor has no CPUID.
    TAdjustedDump Processor(DumpFromText(IntelLeaf0 + Leaf1("00000633", "0080FBFF")));
    Processor.HasCpuid = false;
    Processor.HasFpu = HasFpu;
    TProcessorInfo Expected;
    if (HasFpu) Expected.Features = {pfFPU};
    const TProcessorInfo Info = IdentifyProcessor(Processor);
    EXPECT_EQ(Info, Expected);
    EXPECT_EQ(ChooseBenchTarget(Info), btRTLReplacement);
  }
}

TEST(IdentifyProcessorTest, TheVendorTextMustMatchExactlyInRegisterOrderEbxEdxEcx)
{
  struct TCase {
    const char* Leaf0;
    TProcessorVendor Vendor;
  } Cases[] = {
      {"00000000-756E6547-6C65746E-49656E69", pvIntel},                  // "Genu" "ntel" "ineI"
      {"00000000-20434D55-20434D55-20434D55", pvUMC},                    // "UMC " three times
      {"00000000-646F6547-43534E20-79622065", pvNationalSemiconductor},  // "Geod" " NSC" "e by"
      {"00000000-69727943-64616574-736E4978", pvCyrix},                  // "Cyri" "tead" "xIns"
      {"00000000-6F677948-656E6975-6E65476E", pvUnknown},                // "HygonGenuine"
      {"00000000-756E6547-49656E69-6C65746E", pvUnknown},                // GenuineIntel read EBX ECX EDX
      {"00000000-00000000-00000000-00000000", pvUnknown},                // never the empty entry
  };
  for (const TCase& Case : Cases) {
    TCpuidDump Dump = DumpFromText(std::string("CPUID 00000000: ") + Case.Leaf0 + "\n");
    EXPECT_EQ(VendorNames[IdentifyProcessor(Dump).Vendor], VendorNames[Case.Vendor]) << Case.Leaf0;
  }
}

TEST(IdentifyProcessorTest, AnUnknownVendorStillGetsFamilyModelFeaturesAndCaches)
{
  TCpuidDump Dump =
      DumpFromText("CPUID 00000000: 00000002-6F677948-656E6975-6E65476E\n" + Leaf1("00000F21", "04008001") +
                   "CPUID 00000002: 00004301-00000000-00000000-00000000\n");
  const TProcessorInfo Info = IdentifyProcessor(Dump);
  const TProcessorInfo Expected = {pvUnknown, 0xF21, 15, 2, 2, 0, 0, 512, 0, {pfFPU, pfCMOV, pfSSE2}};
  EXPECT_EQ(Info, Expected);
  // Family 15 model 2 is Northwood only on Intel.
  EXPECT_EQ(GetCpuFileTag(ChooseBenchTarget(Info), Info), "Blended_SSE2_Unknown_F15_M2");
}

TEST(IdentifyProcessorTest, EarlyIntelSignaturesLoseSep)
{
  struct TCase {
    const std::string& Leaf0;
    const char* Signature;
    bool Sep;
  } Cases[] = {
      {IntelLeaf0, "0000062F", false}, {IntelLeaf0, "00000633", true},
      {IntelLeaf0, "0000C62F", false},  // reserved bits 14 and 15 are masked away
      {IntelLeaf0, "0000162F", true},   // the processor type is compared with the rest
      {IntelLeaf0, "0001062F", true},   // the extended model is part of the comparison
      {AmdLeaf0, "0000062F", true},     // only Intel's early parts misreport SEP
  };
  for (const TCase& Case : Cases) {
    TCpuidDump Dump = DumpFromText(Case.Leaf0 + Leaf1(Case.Signature, "00000800"));
    EXPECT_EQ(IdentifyProcessor(Dump).Features.Contains(pfSEP), Case.Sep) << Case.Signature;
  }
}

TEST(IdentifyProcessorTest, FamilyAndModelTakeTheExtendedFieldsWhereTheVendorDefinesThem)
{
  struct TCase {
    const std::string& Leaf0;
    const char* Signature;
    int Family, Model, BaseModel;
  } Cases[] = {
      {IntelLeaf0, "000106E5", 6, 30, 14},  // Lynnfield: model 0x1E, not Yonah's 14
      {IntelLeaf0, "000206D7", 6, 45, 13},  // Sandy Bridge-E: model 0x2D, not Dothan's 13
      {AmdLeaf0, "00010630", 6, 3, 3},      // AMD ignores the extended model below family 15
      {AmdLeaf0, "00100F42", 16, 4, 4},    {AmdLeaf0, "0F100F00", 0, 0, 0},  // 15 + 0xF1 wraps around in 8 bits
      {IntelLeaf0, "00000F29", 15, 2, 2},
  };
  for (const TCase& Case : Cases) {
    TCpuidDump Dump = DumpFromText(Case.Leaf0 + Leaf1(Case.Signature));
    const TProcessorInfo Info = IdentifyProcessor(Dump);
    EXPECT_EQ(Info.Family, Case.Family) << Case.Signature;
    EXPECT_EQ(Info.Model, Case.Model) << Case.Signature;
    EXPECT_EQ(Info.BaseModel, Case.BaseModel) << Case.Signature;
  }
}

TEST(IdentifyProcessorTest, LeafTwoDescriptorsDependOnOrderAndVendor)
{
  struct TCase {
    const std::string& Leaf0;
    const char* Leaf2;
    uint16_t L1Code, L1Data, L2, L3;
  } Cases[] = {
      // 22 (L3 512), then 40 before any L2: "no L3" does not count yet; 41 (L2 128).
      {IntelLeaf0, "41402201-00000000-00000000-00000000", 0, 0, 128, 512},
      // 22, 41, then 40 after the L2: no L3.
      {IntelLeaf0, "40412201-00000000-00000000-00000000", 0, 0, 128, 0},
      // The valid bit 31 is not examined: EDX 0x8000002C still names 2C (L1D 32). The later
      // of two L2 descriptors wins (43 then 7D).
      {IntelLeaf0, "007D4301-00000000-00000000-8000002C", 0, 32, 2048, 0},
      // 70 and 80 mean other things to Cyrix.
      {IntelLeaf0, "00807001-00000000-00000000-00000000", 12, 0, 0, 0},
      {CyrixLeaf0, "00807001-00000000-00000000-00000000", 8, 8, 0, 0},
      // A round count of 0 means nothing to read.
      {IntelLeaf0, "007D4300-00000000-00000000-00000000", 0, 0, 0, 0},
  };
  for (const TCase& Case : Cases) {
    TCpuidDump Dump = DumpFromText(Case.Leaf0 + Leaf1("00000633") + "CPUID 00000002: " + Case.Leaf2 + "\n");
    const TProcessorInfo Info = IdentifyProcessor(Dump);
    EXPECT_EQ(Info.L1CodeCacheSize, Case.L1Code) << Case.Leaf2;
    EXPECT_EQ(Info.L1DataCacheSize, Case.L1Data) << Case.Leaf2;
    EXPECT_EQ(Info.L2CacheSize, Case.L2) << Case.Leaf2;
    EXPECT_EQ(Info.L3CacheSize, Case.L3) << Case.Leaf2;
  }
}

// Leaf 2 answers a different register set on each read, as processors that need several
// rounds do.
class TTwoRoundProcessor : public TAdjustedDump {
 public:
  using TAdjustedDump::TAdjustedDump;
  TCpuidResult Cpuid(uint32_t Leaf, uint32_t SubLeaf) override
  {
    if (Leaf != 2) return TAdjustedDump::Cpuid(Leaf, SubLeaf);
    ++Leaf2Reads;
    // Round 1: count 2, descriptor 41 (L2 128). Round 2: its byte 0 is 08, which would read
    // as L1I 16 (or as a new count) if it were not skipped; then 2C (L1D 32).
    return Leaf2Reads == 1 ? TCpuidResult{0x00004102, 0, 0, 0} : TCpuidResult{0x00002C08, 0, 0, 0};
  }
  int Leaf2Reads = 0;
};

TEST(IdentifyProcessorTest, LeafTwoIsReadOncePerRoundAndOnlyTheFirstCountCounts)
{
  TTwoRoundProcessor Processor(DumpFromText(IntelLeaf0 + Leaf1("00000633")));
  const TProcessorInfo Info = IdentifyProcessor(Processor);
  EXPECT_EQ(Processor.Leaf2Reads, 2);
  EXPECT_EQ(Info.L1CodeCacheSize, 0);
  EXPECT_EQ(Info.L1DataCacheSize, 32);
  EXPECT_EQ(Info.L2CacheSize, 128);
}

TEST(IdentifyProcessorTest, ExtendedLeavesOverrideCachesByVendorAndSignature)
{
  // L1 from 0x80000005: ECX 0x20.. (data 32), EDX 0x40.. (code 64); 0x80000006 ECX 0x01008140:
  // 256 as ECX >> 16, 1 as ECX >> 24.
  const std::string ExtendedLeaves =
      "CPUID 80000000: 80000006-00000000-00000000-00000000\n"
      "CPUID 80000005: 00000000-00000000-20000000-40000000\n"
      "CPUID 80000006: 00000000-00000000-01008140-00000000\n";
  struct TCase {
    const std::string& Leaf0;
    const char* Signature;
    uint16_t L1Code, L1Data, L2;
  } Cases[] = {
      {AmdLeaf0, "00000630", 64, 32, 64},  // the first Duron: 64 whatever the leaf says
      {AmdLeaf0, "00010630", 64, 32, 64},  // compared without the extended fields
      {AmdLeaf0, "00000631", 64, 32, 256},
      {IntelLeaf0, "00000630", 0, 0, 256},    // Intel's first-level sizes come from leaf 2 alone
      {CentaurLeaf0, "00000678", 64, 32, 1},  // Centaur family 6 models 7 and 8: ECX >> 24
      {CentaurLeaf0, "00000698", 64, 32, 256},
  };
  for (const TCase& Case : Cases) {
    TCpuidDump Dump = DumpFromText(Case.Leaf0 + Leaf1(Case.Signature) + ExtendedLeaves);
    const TProcessorInfo Info = IdentifyProcessor(Dump);
    EXPECT_EQ(Info.L1CodeCacheSize, Case.L1Code) << Case.Signature;
    EXPECT_EQ(Info.L1DataCacheSize, Case.L1Data) << Case.Signature;
    EXPECT_EQ(Info.L2CacheSize, Case.L2) << Case.Signature;
  }
}

TEST(IdentifyProcessorTest, WithoutOsSupportForSseTheSseFeaturesGoAndTheTargetFallsBack)
{
  TAdjustedDump Dothan(LoadTestDump("intel-6d8-dothan"));
  Dothan.SseRuns = false;
  const TProcessorInfo DothanInfo = IdentifyProcessor(Dothan);
  EXPECT_EQ(DothanInfo.Features, TProcessorFeatures({pfFPU, pfTSC, pfCX8, pfSEP, pfCMOV, pfMMX, pfFXSR}));
  EXPECT_EQ(ChooseBenchTarget(DothanInfo), btDothan) << "a core target does not need SSE";

  TAdjustedDump Merom(LoadTestDump("intel-6f6-merom"));
  Merom.SseRuns = false;
  const TProcessorInfo MeromInfo = IdentifyProcessor(Merom);
  EXPECT_EQ(MeromInfo.Features,
            TProcessorFeatures({pfFPU, pfTSC, pfCX8, pfSEP, pfCMOV, pfMMX, pfFXSR, pfMONITOR, pfCX16, pfX64}));
  EXPECT_EQ(ChooseBenchTarget(MeromInfo), btBlendedMMX);
}

// Fails every CPUID query of one leaf.
class TFailingLeafProcessor : public TAdjustedDump {
 public:
  TFailingLeafProcessor(TCpuidDump Dump, uint32_t Leaf) : TAdjustedDump(std::move(Dump)), FailingLeaf(Leaf) {}
  TCpuidResult Cpuid(uint32_t Leaf, uint32_t SubLeaf) override
  {
    if (Leaf == FailingLeaf) throw std::runtime_error("unreadable leaf");
    return TAdjustedDump::Cpuid(Leaf, SubLeaf);
  }
  uint32_t FailingLeaf;
};

TEST(IdentifyProcessorTest, AnExceptionEndsIdentificationKeepingWhatWasFound)
{
  TFailingLeafProcessor Processor(LoadTestDump("intel-6d8-dothan"), 0x80000000);
  TProcessorInfo Expected = {pvIntel, 0x6D8, 6, 13, 13, 32, 32, 2048, 0, Sse2Era};
  EXPECT_EQ(IdentifyProcessor(Processor), Expected);
}

TEST(ChooseBenchTargetTest, CoreTargetsByVendorFamilyAndModelOtherwiseByFeatures)
{
  struct TCase {
    TProcessorVendor Vendor;
    uint8_t Family, Model, BaseModel;
    TProcessorFeatures Features;
    TBenchTarget Target;
  } Cases[] = {
      {pvIntel, 15, 0, 0, Sse2Era, btNorthwood},
      {pvIntel, 15, 3, 3, Sse2Era, btBlendedSSE2},
      {pvIntel, 15, 6, 6, Sse2Era, btPresler},
      {pvIntel, 6, 15, 15, Sse2Era, btBlendedSSE2},
      {pvIntel, 6, 13, 13, {pfFPU}, btDothan},
      {pvAMD, 15, 43, 11, Sse2Era, btAMD64},  // base model 11 without SSE3
      {pvAMD, 15, 3, 3, With(Sse2Era, {pfSSE3}), btAMD64X2},
      {pvAMD, 15, 7, 7, With(Sse2Era, {pfSSE3}), btAMD64},
      {pvAMD, 16, 3, 3, With(Sse2Era, {pfSSE3}), btBlendedSSE2},
      {pvCentaur, 6, 13, 13, Sse2Era, btBlendedSSE2},  // core targets are Intel's and AMD's
      {pvUnknown, 6, 0, 0, {pfSSE}, btBlendedSSE},
      {pvUnknown, 6, 0, 0, {pfFPU, pfCMOV, pfMMX}, btBlendedMMX},
      {pvUnknown, 6, 0, 0, {pfFPU, pfCMOV}, btBlendedIA32},
      {pvUnknown, 6, 0, 0, {pfCMOV, pfMMX}, btRTLReplacement},
  };
  for (const TCase& Case : Cases) {
    TProcessorInfo Info;
    Info.Vendor = Case.Vendor;
    Info.Family = Case.Family;
    Info.Model = Case.Model;
    Info.BaseModel = Case.BaseModel;
    Info.Features = Case.Features;
    EXPECT_EQ(BenchTargetNames[ChooseBenchTarget(Info)], BenchTargetNames[Case.Target]) << Info;
  }
}

TEST(InitialiseProcessorInfoTest, IdentifiesThisProcessorOnceAndLeavesItAlone)
{
  InitialiseProcessorInfo();
  EXPECT_EQ(ProcessorInfo, IdentifyProcessor(LiveProcessor()));
  EXPECT_EQ(BenchTarget, ChooseBenchTarget(ProcessorInfo));
  EXPECT_TRUE(ProcessorInfo.Features.Contains(pfSSE2)) << "every x86-64 processor has SSE2";

  const TProcessorInfo First = ProcessorInfo;
  ProcessorInfo.Family = 0;
  InitialiseProcessorInfo();
  EXPECT_EQ(ProcessorInfo.Family, 0) << "a second call must not identify again";
  ProcessorInfo = First;
}

}  // namespace
