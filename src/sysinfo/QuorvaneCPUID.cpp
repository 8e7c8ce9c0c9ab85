/*
 * Turns CPUID answers into one TProcessorInfo record and picks a benchmark target from that
 * record. IdentifyProcessor runs the detection steps in a fixed order, because later steps read
 * what earlier ones stored: the vendor steers how features, family, model and cache sizes are
 * read, and signature, family and model steer the second-level cache size. The steps work only on
 * the probe and the record passed to them; InitialiseProcessorInfo alone copies the results for
 * the live processor into the two globals.
 */
#include "sysinfo/QuorvaneCPUID.h"

#include <cstring>

TProcessorInfo ProcessorInfo;
// The start value equals what ChooseBenchTarget returns for an empty record.
TBenchTarget BenchTarget = btRTLReplacement;

namespace {

constexpr bool Bit(uint32_t Register, int Index) { return (Register >> Index) & 1; }

// A false condition leaves the set as it was; it does not remove the feature.
void IncludeIf(TProcessorInfo& Info, bool Condition, TProcessorFeature Feature)
{
  if (Condition) Info.Features.Include(Feature);
}

// Cyrix and National Semiconductor give descriptors 0x70 and 0x80 meanings of their own.
bool UsesCyrixDescriptors(TProcessorVendor Vendor) { return Vendor == pvCyrix || Vendor == pvNationalSemiconductor; }

// Sizes are assigned, not added, so when two descriptors name the same cache the later byte wins.
// Byte 0 and unlisted values change nothing. Info.Vendor must be set before the call, as 0x70 and
// 0x80 depend on it.
void ApplyCacheDescriptor(uint8_t Descriptor, TProcessorInfo& Info)
{
  switch (Descriptor) {
    case 0x06: Info.L1CodeCacheSize = 8; break;
    case 0x08: Info.L1CodeCacheSize = 16; break;
    case 0x0A: Info.L1DataCacheSize = 8; break;
    case 0x0C: Info.L1DataCacheSize = 16; break;
    case 0x22: Info.L3CacheSize = 512; break;
    case 0x23: Info.L3CacheSize = 1024; break;
    case 0x25: Info.L3CacheSize = 2048; break;
    case 0x29: Info.L3CacheSize = 4096; break;
    case 0x2C: Info.L1DataCacheSize = 32; break;
    case 0x30: Info.L1CodeCacheSize = 32; break;
    case 0x39: Info.L2CacheSize = 128; break;
    case 0x3B: Info.L2CacheSize = 128; break;
    case 0x3C: Info.L2CacheSize = 256; break;
    // "No third-level cache", which counts only once a second-level cache has been named.
    case 0x40:
      if (Info.L2CacheSize != 0) Info.L3CacheSize = 0;
      break;
    case 0x41: Info.L2CacheSize = 128; break;
    case 0x42: Info.L2CacheSize = 256; break;
    case 0x43: Info.L2CacheSize = 512; break;
    case 0x44: Info.L2CacheSize = 1024; break;
    case 0x45: Info.L2CacheSize = 2048; break;
    case 0x60: Info.L1DataCacheSize = 16; break;
    case 0x66: Info.L1DataCacheSize = 8; break;
    case 0x67: Info.L1DataCacheSize = 16; break;
    case 0x68: Info.L1DataCacheSize = 32; break;
    case 0x70:
      if (!UsesCyrixDescriptors(Info.Vendor)) Info.L1CodeCacheSize = 12;
      break;
    case 0x71: Info.L1CodeCacheSize = 16; break;
    case 0x72: Info.L1CodeCacheSize = 32; break;
    case 0x78: Info.L2CacheSize = 1024; break;
    case 0x79: Info.L2CacheSize = 128; break;
    case 0x7A: Info.L2CacheSize = 256; break;
    case 0x7B: Info.L2CacheSize = 512; break;
    case 0x7C: Info.L2CacheSize = 1024; break;
    case 0x7D: Info.L2CacheSize = 2048; break;
    case 0x7F: Info.L2CacheSize = 512; break;
    case 0x80:
      if (UsesCyrixDescriptors(Info.Vendor)) {
        Info.L1CodeCacheSize = 8;
        Info.L1DataCacheSize = 8;
      }
      break;
    case 0x82: Info.L2CacheSize = 256; break;
    case 0x83: Info.L2CacheSize = 512; break;
    case 0x84: Info.L2CacheSize = 1024; break;
    case 0x85: Info.L2CacheSize = 2048; break;
    case 0x86: Info.L2CacheSize = 512; break;
    case 0x87: Info.L2CacheSize = 1024; break;
    default: break;
  }
}

}  // namespace

std::string FeatureMemberNames(TProcessorFeatures Features)
{
  std::string Names;
  for (int Member = 0; Member < ProcessorFeatureCount; ++Member) {
    if (!Features.Contains(TProcessorFeature(Member))) continue;
    if (!Names.empty()) Names += ' ';
    Names += ProcessorFeatureNames[Member];
  }
  return Names;
}

TCpuidResult ReadCpuid(uint32_t Leaf, TProcessorProbe& Processor) { return Processor.Cpuid(Leaf, 0); }

std::string VendorIdText(const TCpuidResult& Leaf0)
{
  // On a little-endian processor EBX 756E6547 lies in memory as 47 65 6E 75, "Genu". The array has
  // no terminating zero, so the length is passed to the string.
  char Text[12];
  std::memcpy(Text, &Leaf0.Ebx, 4);
  std::memcpy(Text + 4, &Leaf0.Edx, 4);
  std::memcpy(Text + 8, &Leaf0.Ecx, 4);
  return std::string(Text, sizeof Text);
}

void DetectVendor(TProcessorProbe& Processor, TProcessorInfo& Info)
{
  const std::string Text = VendorIdText(ReadCpuid(0, Processor));
  Info.Vendor = pvUnknown;
  // The loop stops before pvUnknown, so its table entry is never compared, and a text that matches
  // no vendor leaves pvUnknown in place.
  for (int Vendor = pvSiS; Vendor > pvUnknown; --Vendor) {
    if (Text == VendorIdStrings[Vendor]) {
      Info.Vendor = TProcessorVendor(Vendor);
      return;
    }
  }
}

void DetectFeatures(TProcessorProbe& Processor, TProcessorInfo& Info)
{
  const TCpuidResult R = ReadCpuid(1, Processor);
  Info.Signature = R.Eax;
  // For example, signature 0x000106A5 has base family 6, base model 10 and extended model 1: Intel
  // gets model 10 + 1 * 16 = 26, other vendors keep 10.
  const uint8_t BaseFamily = (R.Eax >> 8) & 0xF;
  const uint8_t ExtendedFamily = (R.Eax >> 20) & 0xFF;
  const uint8_t ExtendedModel = (R.Eax >> 16) & 0xF;
  Info.Family = BaseFamily;
  Info.BaseModel = (R.Eax >> 4) & 0xF;
  Info.Model = Info.BaseModel;
  // The extended family counts only when the base field is 15: 0x00100F42 gives 15 + 1 = 16.
  if (BaseFamily == 15) Info.Family = uint8_t(BaseFamily + ExtendedFamily);
  // Intel counts the extended model in family 6 too (every core since 2007 needs it), AMD
  // only in family 15.
  if (BaseFamily == 15 || (BaseFamily == 6 && Info.Vendor == pvIntel))
    Info.Model = uint8_t(Info.BaseModel + ExtendedModel * 16);

  IncludeIf(Info, Bit(R.Edx, 0), pfFPU);
  IncludeIf(Info, Bit(R.Edx, 4), pfTSC);
  IncludeIf(Info, Bit(R.Edx, 8), pfCX8);
  // Early Pentium Pro processors set the SEP bit without supporting SYSENTER.
  IncludeIf(Info, Bit(R.Edx, 11) && !(Info.Vendor == pvIntel && (Info.Signature & 0x0FFF3FFF) < 0x633), pfSEP);
  IncludeIf(Info, Bit(R.Edx, 15), pfCMOV);
  IncludeIf(Info, Bit(R.Edx, 24), pfFXSR);
  IncludeIf(Info, Bit(R.Edx, 23), pfMMX);
  IncludeIf(Info, Bit(R.Edx, 25), pfSSE);
  IncludeIf(Info, Bit(R.Edx, 26), pfSSE2);
  IncludeIf(Info, Bit(R.Ecx, 0), pfSSE3);
  IncludeIf(Info, Bit(R.Ecx, 3) && Info.Vendor == pvIntel, pfMONITOR);
  IncludeIf(Info, Bit(R.Ecx, 13), pfCX16);
}

void DetectExtendedFeatures(TProcessorProbe& Processor, TProcessorInfo& Info)
{
  const TCpuidResult R = ReadCpuid(0x80000001, Processor);
  IncludeIf(Info, Bit(R.Edx, 29), pfX64);
  IncludeIf(Info, Bit(R.Edx, 22), pfExtMMX);
  IncludeIf(Info, Bit(R.Edx, 30), pfExt3DNow);
  IncludeIf(Info, Bit(R.Edx, 31), pf3DNow);
}

void DetectCachesFromDescriptors(TProcessorProbe& Processor, TProcessorInfo& Info)
{
  TCpuidResult R = ReadCpuid(2, Processor);
  // A count of 0 skips the loop and leaves the cache sizes untouched.
  const int Rounds = R.Eax & 0xFF;
  for (int Round = 0; Round < Rounds; ++Round) {
    // Byte 0 of EAX is the round count; the valid-bit 31 of each register is not examined.
    const uint32_t Registers[] = {R.Eax, R.Ebx, R.Ecx, R.Edx};
    // Byte / 4 picks the register and Byte % 4 the byte within it: byte 6 is bits 16 to 23 of EBX.
    // Starting at 1 keeps the round count from being taken for a descriptor.
    for (int Byte = 1; Byte < 16; ++Byte) ApplyCacheDescriptor(uint8_t(Registers[Byte / 4] >> (8 * (Byte % 4))), Info);
    // The first read already served round 0, so the leaf is read Rounds times in all.
    if (Round + 1 < Rounds) R = ReadCpuid(2, Processor);
  }
}

void DetectCachesFromExtendedLeaves(TProcessorProbe& Processor, TProcessorInfo& Info)
{
  const TCpuidResult L1 = ReadCpuid(0x80000005, Processor);
  // Cyrix and Intel keep the first-level sizes found from the leaf 2 descriptors.
  if (Info.Vendor != pvCyrix && Info.Vendor != pvIntel) {
    Info.L1CodeCacheSize = uint16_t(L1.Edx >> 24);
    Info.L1DataCacheSize = uint16_t(L1.Ecx >> 24);
  }
  // The second-level size is replaced for every vendor, even by 0. It normally sits in the upper
  // half of ECX, so 0x02006140 gives 0x200 = 512 KB; the Centaur models singled out below use only
  // the top byte.
  const TCpuidResult L2 = ReadCpuid(0x80000006, Processor);
  if (Info.Vendor == pvAMD && (Info.Signature & 0xFFF) == 0x630)
    Info.L2CacheSize = 64;  // the first Duron reports its cache wrongly
  else if (Info.Vendor == pvCentaur && Info.Family == 6 && (Info.Model == 7 || Info.Model == 8))
    Info.L2CacheSize = uint16_t(L2.Ecx >> 24);
  else Info.L2CacheSize = uint16_t(L2.Ecx >> 16);
}

void CheckOsXmmSupport(TProcessorProbe& Processor, TProcessorInfo& Info)
{
  // Dropping all three features together makes ChooseBenchTarget fall back to an MMX or lower
  // generic target.
  if (Processor.SseInstructionRuns()) return;
  Info.Features.Exclude(pfSSE);
  Info.Features.Exclude(pfSSE2);
  Info.Features.Exclude(pfSSE3);
}

TProcessorInfo IdentifyProcessor(TProcessorProbe& Processor)
{
  // Declared outside the try block so that a partly filled record can still be returned after an
  // exception.
  TProcessorInfo Info;
  try {
    if (!Processor.CpuidSupported()) {
      if (Processor.FpuPresent()) Info.Features = {pfFPU};
      return Info;
    }
    const uint32_t MaxLeaf = ReadCpuid(0, Processor).Eax;
    // Must precede the feature and cache steps, which test Info.Vendor.
    DetectVendor(Processor, Info);
    if (MaxLeaf >= 1) DetectFeatures(Processor, Info);
    if (MaxLeaf >= 2) DetectCachesFromDescriptors(Processor, Info);
    // An answer below 0x80000001, such as the 0 of a dump without this leaf, skips both extended
    // steps.
    const uint32_t MaxExtendedLeaf = ReadCpuid(0x80000000, Processor).Eax;
    if (MaxExtendedLeaf >= 0x80000001) DetectExtendedFeatures(Processor, Info);
    if (Info.Features.Contains(pfSSE)) CheckOsXmmSupport(Processor, Info);
    // Runs after the descriptor step so that its sizes win, and after DetectFeatures, whose
    // signature, family and model it tests.
    if (MaxExtendedLeaf >= 0x80000006) DetectCachesFromExtendedLeaves(Processor, Info);
  } catch (...) {
    // Identification never fails: what was found before the exception stands.
  }
  return Info;
}

TBenchTarget ChooseBenchTarget(const TProcessorInfo& Info)
{
  const TProcessorFeatures F = Info.Features;
  TBenchTarget Target = btRTLReplacement;
  // Tested from the most capable set down, so the first match is the best generic target.
  if (F.Contains(pfSSE2)) Target = btBlendedSSE2;
  else if (F.Contains(pfSSE)) Target = btBlendedSSE;
  else if (F.Contains(pfFPU) && F.Contains(pfCMOV) && F.Contains(pfMMX)) Target = btBlendedMMX;
  else if (F.Contains(pfFPU) && F.Contains(pfCMOV)) Target = btBlendedIA32;

  // BaseModel ignores the extended model, so effective models 35 (0x23) and 43 (0x2B) both qualify
  // for btAMD64X2 when SSE3 is present.
  if (Info.Vendor == pvAMD && Info.Family == 15)
    return (Info.BaseModel == 3 || Info.BaseModel == 11) && F.Contains(pfSSE3) ? btAMD64X2 : btAMD64;
  // These cores are chosen by family and model whatever the features; signature 0x6D8, family 6
  // and model 13, gives btDothan. Other Intel processors keep the generic target.
  if (Info.Vendor == pvIntel) {
    if (Info.Family == 6 && Info.Model == 13) return btDothan;
    if (Info.Family == 6 && Info.Model == 14) return btYonah;
    if (Info.Family == 15 && Info.Model < 3) return btNorthwood;
    if (Info.Family == 15 && Info.Model == 6) return btPresler;
  }
  return Target;
}

void InitialiseProcessorInfo()
{
  // The initialiser of a local static runs once, and a concurrent caller waits for it to finish.
  // ProcessorInfo is filled first because the target is derived from it.
  static const bool Identified = [] {
    ProcessorInfo = IdentifyProcessor(LiveProcessor());
    BenchTarget = ChooseBenchTarget(ProcessorInfo);
    return true;
  }();
  (void)Identified;
}
