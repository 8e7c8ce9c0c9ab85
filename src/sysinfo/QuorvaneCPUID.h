// Processor identification: who made the processor, its signature, family and model, its
// cache sizes and instruction-set features, read with CPUID once at start-up, and the
// benchmark target that names the machine in captions and report file names.
//
// Every operation reads the processor through a TProcessorProbe, so that a recorded CPUID
// dump can stand in for the processor the program runs on.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/ProcessorProbe.h"

enum TProcessorVendor : uint8_t {
  pvUnknown,
  pvAMD,
  pvCentaur,
  pvCyrix,
  pvIntel,
  pvTransmeta,
  pvNexGen,
  pvRise,
  pvUMC,
  pvNationalSemiconductor,
  pvSiS,
};
inline constexpr int ProcessorVendorCount = 11;

// Display names, indexed by vendor.
inline constexpr std::array<std::string_view, ProcessorVendorCount> VendorNames = {
    "Unknown", "AMD", "Centaur (VIA)",          "Cyrix", "Intel", "Transmeta", "NexGen",
    "Rise",    "UMC", "National Semiconductor", "SiS"};
// The 12-character texts CPUID leaf 0 reports for each vendor; the entry of pvUnknown is
// empty and matches nothing.
inline constexpr std::array<std::string_view, ProcessorVendorCount> VendorIdStrings = {"",
                                                                                       "AuthenticAMD",
                                                                                       "CentaurHauls",
                                                                                       "CyrixInstead",
                                                                                       "GenuineIntel",
                                                                                       "GenuineTMx86",
                                                                                       "NexGenDriven",
                                                                                       "RiseRiseRise",
                                                                                       "UMC UMC UMC ",
                                                                                       "Geode by NSC",
                                                                                       "SiS SiS SiS "};

// Instruction-set features; the value of each member is its bit in TProcessorFeatures.
enum TProcessorFeature : uint8_t {
  pfFPU,
  pfTSC,
  pfCX8,
  pfSEP,
  pfCMOV,
  pfMMX,
  pfFXSR,
  pfSSE,
  pfSSE2,
  pfSSE3,
  pfMONITOR,
  pfCX16,
  pfX64,
  pfExtMMX,
  pfExt3DNow,
  pf3DNow,
};
inline constexpr int ProcessorFeatureCount = 16;

// The member names, indexed by feature.
inline constexpr std::array<std::string_view, ProcessorFeatureCount> ProcessorFeatureNames = {
    "pfFPU",  "pfTSC",  "pfCX8",     "pfSEP",  "pfCMOV", "pfMMX",    "pfFXSR",     "pfSSE",
    "pfSSE2", "pfSSE3", "pfMONITOR", "pfCX16", "pfX64",  "pfExtMMX", "pfExt3DNow", "pf3DNow"};

// A set of features held in 16 bits, member n in bit n.
class TProcessorFeatures {
 public:
  constexpr TProcessorFeatures() = default;
  constexpr TProcessorFeatures(std::initializer_list<TProcessorFeature> Members)
  {
    for (TProcessorFeature Member : Members) Include(Member);
  }
  constexpr bool Contains(TProcessorFeature Member) const { return (Bits >> Member) & 1; }
  constexpr void Include(TProcessorFeature Member) { Bits |= uint16_t(1u << Member); }
  constexpr void Exclude(TProcessorFeature Member) { Bits &= uint16_t(~(1u << Member)); }
  constexpr bool operator==(const TProcessorFeatures&) const = default;

 private:
  uint16_t Bits = 0;
};
static_assert(sizeof(TProcessorFeatures) == 2);

// The member names of the features in the set, in bit order, separated by blanks.
std::string FeatureMemberNames(TProcessorFeatures Features);

// A value of 0 in any field means not determined or absent.
struct TProcessorInfo {
  TProcessorVendor Vendor = pvUnknown;
  uint32_t Signature = 0;        // EAX of CPUID leaf 1, unchanged
  uint8_t Family = 0;            // effective family
  uint8_t Model = 0;             // effective model
  uint8_t BaseModel = 0;         // bits 4 to 7 of the signature, without the extended model
  uint16_t L1CodeCacheSize = 0;  // KB; for a trace cache thousands of micro-operations
  uint16_t L1DataCacheSize = 0;  // KB
  uint16_t L2CacheSize = 0;      // KB
  uint16_t L3CacheSize = 0;      // KB
  TProcessorFeatures Features;
  bool operator==(const TProcessorInfo&) const = default;
};

// Values 0 to 4 are generic targets chosen by features alone, values 5 to 10 particular
// processor cores.
enum TBenchTarget : uint8_t {
  btRTLReplacement,
  btBlendedIA32,
  btBlendedMMX,
  btBlendedSSE,
  btBlendedSSE2,
  btDothan,
  btYonah,
  btNorthwood,
  btPresler,
  btAMD64,
  btAMD64X2,
};
inline constexpr int BenchTargetCount = 11;

inline constexpr std::array<std::string_view, BenchTargetCount> BenchTargetNames = {
    "RTLReplacement", "Blended_IA32", "Blended_MMX", "Blended_SSE", "Blended_SSE2", "Dothan",
    "Yonah",          "Northwood",    "Presler",     "AMD_64",      "AMD_64X2"};

constexpr bool IsGenericTarget(TBenchTarget Target) { return Target <= btBlendedSSE2; }

// The processor this program runs on, and its target: zero until InitialiseProcessorInfo has
// run, read-only afterwards.
extern TProcessorInfo ProcessorInfo;
extern TBenchTarget BenchTarget;

// Identifies the processor this program runs on into ProcessorInfo and chooses BenchTarget.
// StartProgram calls it at the start of main, a test where it reads the two; later calls do
// nothing.
void InitialiseProcessorInfo();

// CPUID with EAX = Leaf and ECX = 0.
TCpuidResult ReadCpuid(uint32_t Leaf, TProcessorProbe& Processor = LiveProcessor());

// The 12 characters of EBX, EDX, ECX of CPUID leaf 0, each register in memory byte order.
std::string VendorIdText(const TCpuidResult& Leaf0);

// The identification: an empty record filled step by step; an exception in any step ends it,
// keeping what was filled so far.
TProcessorInfo IdentifyProcessor(TProcessorProbe& Processor = LiveProcessor());
TBenchTarget ChooseBenchTarget(const TProcessorInfo& Info);

// The steps of IdentifyProcessor, each filling its part of Info.
void DetectVendor(TProcessorProbe& Processor, TProcessorInfo& Info);
// Signature, family, model, base model and the leaf 1 features; needs the vendor.
void DetectFeatures(TProcessorProbe& Processor, TProcessorInfo& Info);
// The leaf 0x80000001 features.
void DetectExtendedFeatures(TProcessorProbe& Processor, TProcessorInfo& Info);
// Cache sizes from the descriptor bytes of leaf 2.
void DetectCachesFromDescriptors(TProcessorProbe& Processor, TProcessorInfo& Info);
// Cache sizes from leaves 0x80000005 and 0x80000006.
void DetectCachesFromExtendedLeaves(TProcessorProbe& Processor, TProcessorInfo& Info);
// Removes the SSE features when an SSE instruction faults, that is when the operating system
// does not save SSE state.
void CheckOsXmmSupport(TProcessorProbe& Processor, TProcessorInfo& Info);
