/*
 * Builds a one-line text about the processor: its name, signature, clock and processor counts.
 * GetCpuDescription supplies the measured clock and the user's decimal separator to DescribeCpu,
 * which reads CPUID leaves through the given TProcessorProbe and joins the parts. The name comes
 * from the brand string where the processor offers one, otherwise from a table of older models.
 * Counting takes one of two routes by vendor, and both check claimed hardware threads against the
 * APIC IDs actually seen. The clock is measured once per process and then reused.
 */
#include "sysinfo/CpuDescription.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <locale>

#include "platform/PerformanceCounter.h"
#include "platform/UserLocale.h"
#include "sysinfo/QuorvaneCPUID.h"

namespace {

constexpr bool Bit(uint32_t Register, int Index) { return (Register >> Index) & 1; }

// A row matches on exact vendor, family and model. The numbers are compared with the output of
// ShownSignature, extended digits included, so a family 15 row fits just those processors whose
// extended family is 0.
struct TModelName {
  std::string_view VendorId;
  uint32_t Family;
  uint32_t Model;
  std::string_view Name;
};

constexpr TModelName ModelNames[] = {
    {"GenuineIntel", 4, 0, "Intel 486 DX"},
    {"GenuineIntel", 4, 1, "Intel 486 DX"},
    {"GenuineIntel", 4, 2, "Intel 486 SX"},
    {"GenuineIntel", 4, 3, "Intel 486 DX/2"},
    {"GenuineIntel", 4, 4, "Intel 486 SL"},
    {"GenuineIntel", 4, 5, "Intel 486 SX/2"},
    {"GenuineIntel", 4, 7, "Intel 486 DX/2-WB"},
    {"GenuineIntel", 4, 8, "Intel 486 DX/4"},
    {"GenuineIntel", 4, 9, "Intel 486 DX/4-WB"},
    {"GenuineIntel", 5, 0, "Intel Pentium"},
    {"GenuineIntel", 5, 1, "Intel Pentium"},
    {"GenuineIntel", 5, 2, "Intel Pentium"},
    {"GenuineIntel", 5, 4, "Intel Pentium MMX"},
    {"GenuineIntel", 5, 7, "Intel Mobile Pentium"},
    {"GenuineIntel", 5, 8, "Intel Mobile Pentium MMX"},
    {"GenuineIntel", 6, 1, "Intel Pentium Pro"},
    {"GenuineIntel", 6, 3, "Intel Pentium II [Klamath]"},
    {"GenuineIntel", 6, 5, "Intel Pentium II [Deschutes]"},
    {"GenuineIntel", 6, 6, "Intel Celeron [Mendocino]"},
    {"GenuineIntel", 6, 7, "Intel Pentium III [Katmai]"},
    {"GenuineIntel", 6, 8, "Intel Pentium III [Coppermine]"},
    {"GenuineIntel", 6, 9, "Intel Pentium M [Banias]"},
    {"GenuineIntel", 6, 10, "Intel Pentium III Xeon"},
    {"GenuineIntel", 6, 11, "Intel Pentium III"},
    {"GenuineIntel", 6, 13, "Intel Pentium M [Dothan]"},
    {"GenuineIntel", 15, 0, "Pentium 4 [Willamette]"},
    {"GenuineIntel", 15, 1, "Pentium 4 [Willamette]"},
    {"GenuineIntel", 15, 2, "Pentium 4 [Northwood]"},
    {"GenuineIntel", 15, 3, "Pentium 4 [Prescott]"},
    {"GenuineIntel", 15, 4, "Pentium 4 [Prescott]"},
    {"AuthenticAMD", 4, 3, "AMD 486 DX/2"},
    {"AuthenticAMD", 4, 7, "AMD 486 DX/2-WB"},
    {"AuthenticAMD", 4, 8, "AMD 486 DX/4"},
    {"AuthenticAMD", 4, 9, "AMD 486 DX/4-WB"},
    {"AuthenticAMD", 4, 14, "AMD Am5x86-WT"},
    {"AuthenticAMD", 4, 15, "AMD Am5x86-WB"},
    {"AuthenticAMD", 5, 0, "AMD K5/SSA5"},
    {"AuthenticAMD", 5, 1, "AMD K5"},
    {"AuthenticAMD", 5, 2, "AMD K5"},
    {"AuthenticAMD", 5, 3, "AMD K5"},
    {"AuthenticAMD", 5, 6, "AMD K6"},
    {"AuthenticAMD", 5, 7, "AMD K6"},
    {"AuthenticAMD", 5, 8, "AMD K6-2"},
    {"AuthenticAMD", 5, 9, "AMD K6-3"},
    {"AuthenticAMD", 5, 13, "AMD K6-2+ / K6-III+"},
    {"AuthenticAMD", 6, 0, "AMD Athlon"},
    {"AuthenticAMD", 6, 1, "AMD Athlon"},
    {"AuthenticAMD", 6, 2, "AMD Athlon"},
    {"AuthenticAMD", 6, 3, "AMD Duron"},
    {"AuthenticAMD", 6, 4, "AMD Athlon [Thunderbird]"},
    {"AuthenticAMD", 6, 6, "AMD Athlon [Palamino]"},
    {"AuthenticAMD", 6, 7, "AMD Duron [Morgan]"},
    {"AuthenticAMD", 6, 8, "AMD Athlon [Thoroughbred]"},
    {"AuthenticAMD", 6, 10, "AMD Athlon [Barton]"},
    {"AuthenticAMD", 15, 4, "AMD Athlon 64"},
    {"AuthenticAMD", 15, 5, "AMD Athlon 64 FX / Opteron"},
};

// The 48 bytes of leaves 0x80000002 to 0x80000004, cut at the first zero byte, without
// leading blanks and control characters.
std::string BrandString(TProcessorProbe& Processor)
{
  char Bytes[48];
  for (uint32_t Leaf = 0; Leaf < 3; ++Leaf) {
    const TCpuidResult R = ReadCpuid(0x80000002 + Leaf, Processor);
    // EAX, EBX, ECX, EDX is the order in which the brand text runs; each leaf fills 16 of the 48
    // bytes.
    const uint32_t Registers[] = {R.Eax, R.Ebx, R.Ecx, R.Edx};
    std::memcpy(Bytes + 16 * Leaf, Registers, 16);
  }
  // The text may fill all 48 bytes without a terminating zero, so the length is bounded by the
  // array.
  std::string_view Brand(Bytes, strnlen(Bytes, sizeof Bytes));
  while (!Brand.empty() && static_cast<unsigned char>(Brand.front()) <= ' ') Brand.remove_prefix(1);
  // Brand points into the local array, so the text has to be copied out before returning.
  return std::string(Brand);
}

// Type, family, model and stepping as the description shows them: family 15 carries the
// extended family and model in its higher hexadecimal digits, and Intel counts the extended
// model in family 6 too.
struct TShownSignature {
  uint32_t Type, Family, Model, Stepping;
};

TShownSignature ShownSignature(const std::string& VendorId, uint32_t Signature)
{
  // For an Intel signature of 0x000906EA this gives type 0, family 6, model 0xE and stepping 0xA.
  // The extended model 9 then raises the model to 0x9E.
  TShownSignature Shown{(Signature >> 12) & 3, (Signature >> 8) & 0xF, (Signature >> 4) & 0xF, Signature & 0xF};
  const uint32_t ExtendedModel = (Signature >> 16) & 0xF;
  if (Shown.Family == 15) {
    // The extended family lands above the low digit: family 15 with extended family 1 becomes
    // 0x1F, printed as 01F.
    Shown.Family += 16 * ((Signature >> 20) & 0xFF);
    Shown.Model += 16 * ExtendedModel;
  } else if (Shown.Family == 6 && VendorId == VendorIdStrings[pvIntel]) {
    Shown.Model += 16 * ExtendedModel;
  }
  return Shown;
}

std::string SignatureText(const std::string& VendorId, const TShownSignature& Shown)
{
  // The precisions are minimum digit counts, so a family 6 model such as 0x9E still prints both
  // digits under the shorter format.
  const char* const Format = Shown.Family >= 15 ? "%s, type %.1X, family %.3X, model %.2X, stepping %.1X"
                                                : "%s, type %.1X, family %.1X, model %.1X, stepping %.1X";
  char Text[128];
  std::snprintf(Text, sizeof Text, Format, VendorId.c_str(), Shown.Type, Shown.Family, Shown.Model, Shown.Stepping);
  return Text;
}

// With 16 logical CPUs, 2 threads per core and 8 cores per package the text is ", 16 logical CPUs,
// 8 CPU cores, 1 physical CPUs". A single logical CPU yields an empty text. ThreadsPerCore and
// CoresPerPackage are divisors here and must be at least 1.
std::string CountText(const TProcessorCounts& Counts)
{
  std::string Text;
  if (Counts.LogicalCount <= 1) return Text;
  if (Counts.ThreadsPerCore > 1) Text += ", " + std::to_string(Counts.LogicalCount) + " logical CPUs";
  if (Counts.CoresPerPackage > 1)
    Text += ", " + std::to_string(Counts.LogicalCount / Counts.ThreadsPerCore) + " CPU cores";
  // A processor that reports more cores per package than this process may use (a laptop
  // part counting the cores of its whole die family, or a restricted affinity set) would
  // otherwise be described as having no physical processor at all.
  const uint32_t Packages =
      std::max<uint32_t>(1, Counts.LogicalCount / (Counts.ThreadsPerCore * Counts.CoresPerPackage));
  Text += ", " + std::to_string(Packages) + " physical CPUs";
  return Text;
}

std::string FixedOneDecimal(double Value, char DecimalSeparator)
{
  char Text[64];
  // std::to_chars ignores the locale and writes a point, which is then swapped for the wanted
  // separator. It adds no terminating zero, so the string is built from the two pointers.
  const auto End = std::to_chars(Text, Text + sizeof Text, Value, std::chars_format::fixed, 1).ptr;
  std::replace(Text, End, '.', DecimalSeparator);
  return std::string(Text, End);
}

// Windows measured at most: a machine that keeps stretching them gets the last one as it is.
constexpr int ClockAttempts = 5;

}  // namespace

TClockCounters LiveClockCounters()
{
  // The two read functions are handed over uncalled; MeasureCpuClockWith calls them as its loops
  // run.
  return {PerformanceCounterFrequency, ReadPerformanceCounter, ReadTimeStampCounter};
}

// Counts time stamps over a quarter-second window of the performance counter and scales the count
// to one second. It spins rather than sleeps, so a call occupies its thread for at least three
// quarters of a second.
double MeasureCpuClockWith(const TClockCounters& Counters)
{
  const int64_t Frequency = Counters.Frequency;
  const int64_t Start = Counters.ReadCounter();
  // Half a second of spinning puts the processor under load before the first window opens.
  while (Counters.ReadCounter() < Start + Frequency / 2) {}
  const int64_t Window = Frequency / 4;
  for (int Attempt = 1;; ++Attempt) {
    // Both ends read the counter first and the time stamp second, so the delay between the two
    // reads largely cancels out in the differences.
    const int64_t T1 = Counters.ReadCounter();
    const uint64_t C1 = Counters.ReadTimeStamp();
    int64_t T2;
    do {
      T2 = Counters.ReadCounter();
    } while (T2 < T1 + Window);
    const uint64_t C2 = Counters.ReadTimeStamp();
    // A window stretched far past the quarter second (the process was stopped, the virtual
    // machine paused) need not have seen the time stamps count at the processor's pace; the
    // counter read after C2 also shows a stop between T2 and C2.
    const bool Stretched = Counters.ReadCounter() - T1 > 2 * Window;
    // The last attempt is accepted even when stretched, which guarantees that the loop ends.
    if (!Stretched || Attempt == ClockAttempts) {
      // Held in 128 bits: ten seconds of a 2 GHz clock times a 1 GHz counter frequency
      // already overflow 64.
      const unsigned __int128 Product = static_cast<unsigned __int128>(C2 - C1) * static_cast<uint64_t>(Frequency);
      // 750,000,000 time stamps over 2,500,000 ticks of a 10 MHz counter give 3e9, that is 3 GHz.
      // Dividing by the real T2 - T1 rather than by Window accounts for any overshoot of the loop.
      return static_cast<double>(Product) / static_cast<double>(T2 - T1);
    }
  }
}

double MeasureCpuClock()
{
  // A local static is initialised on the first call, under the language's own lock, so concurrent
  // first callers wait for a single measurement.
  static const double CpuClockHz = MeasureCpuClockWith(LiveClockCounters());
  return CpuClockHz;
}

std::string GetCpuModelName(std::string_view VendorId, uint32_t Family, uint32_t Model)
{
  for (const TModelName& Entry : ModelNames)
    if (Entry.VendorId == VendorId && Entry.Family == Family && Entry.Model == Model) return std::string(Entry.Name);
  // An empty name tells DescribeCpu to show the signature alone.
  return {};
}

// Bit 24 of EBX is the lowest bit of the initial APIC ID, which tells apart two threads of one
// core. If no processor has it set, second threads are not in use, whatever the feature flag
// claims. Counts.LogicalCount must be filled in before the call.
bool HasOddApicId(const TProcessorCounts& Counts, TProcessorProbe& Processor)
{
  const std::vector<TCpuidResult> Leaf1 = Processor.CpuidOnEachProcessor(Counts.LogicalCount, 1);
  return std::any_of(Leaf1.begin(), Leaf1.end(), [](const TCpuidResult& R) { return Bit(R.Ebx, 24); });
}

TProcessorCounts CountProcessorsAmd(TProcessorProbe& Processor)
{
  TProcessorCounts Counts;
  Counts.LogicalCount = Processor.ProcessorCount();
  if (ReadCpuid(0, Processor).Eax < 1) return Counts;
  const TCpuidResult Leaf1 = ReadCpuid(1, Processor);
  if (!Bit(Leaf1.Edx, 28)) return Counts;  // no hardware threads
  // Bits 16 to 23 of EBX hold the number of logical processors per package.
  const uint32_t PerPackage = (Leaf1.Ebx >> 16) & 0xFF;
  if (PerPackage == 0) return Counts;
  if (ReadCpuid(0x80000000, Processor).Eax < 0x80000008) return Counts;
  // The low byte of ECX is the core count less one. A value of 7 means 8 cores, and with 16
  // logical processors per package that makes 2 threads per core.
  Counts.CoresPerPackage = (ReadCpuid(0x80000008, Processor).Ecx & 0xFF) + 1;
  Counts.ThreadsPerCore = std::max<uint32_t>(1, PerPackage / Counts.CoresPerPackage);
  if (Counts.ThreadsPerCore > 1 && !HasOddApicId(Counts, Processor)) Counts.ThreadsPerCore = 1;
  return Counts;
}

TProcessorCounts CountProcessorsOther(TProcessorProbe& Processor)
{
  TProcessorCounts Counts;
  Counts.LogicalCount = Processor.ProcessorCount();
  const uint32_t MaxLeaf = ReadCpuid(0, Processor).Eax;
  // Bits 26 to 31 of EAX hold the core count less one. This is set before the thread checks so
  // that a processor without hardware threads still reports its cores.
  if (MaxLeaf >= 4) Counts.CoresPerPackage = ((ReadCpuid(4, Processor).Eax >> 26) & 0x3F) + 1;
  if (MaxLeaf < 1) return Counts;
  const TCpuidResult Leaf1 = ReadCpuid(1, Processor);
  if (!Bit(Leaf1.Edx, 28)) return Counts;
  Counts.ThreadsPerCore = ((Leaf1.Ebx >> 16) & 0xFF) / Counts.CoresPerPackage;
  // Integer division gives 0 when fewer logical processors than cores are reported, and CountText
  // divides by this value.
  if (Counts.ThreadsPerCore == 0) Counts.ThreadsPerCore = 1;
  else if (Counts.ThreadsPerCore > 1 && !HasOddApicId(Counts, Processor)) Counts.ThreadsPerCore = 1;
  return Counts;
}

std::string DescribeCpu(TProcessorProbe& Processor, double ClockHz, char DecimalSeparator)
{
  const TCpuidResult Leaf0 = ReadCpuid(0, Processor);
  const std::string VendorId = VendorIdText(Leaf0);
  std::string Description;
  if (Leaf0.Eax >= 1) {
    const TShownSignature Shown = ShownSignature(VendorId, ReadCpuid(1, Processor).Eax);
    Description = SignatureText(VendorId, Shown);
    // The brand string needs all three leaves up to 0x80000004; the highest supported extended
    // leaf decides whether they can be read.
    if (ReadCpuid(0x80000000, Processor).Eax >= 0x80000004)
      Description = BrandString(Processor) + " (" + Description + ")";
    else if (const std::string Name = GetCpuModelName(VendorId, Shown.Family, Shown.Model); !Name.empty())
      Description = Name + " (" + Description + ")";
  }
  // The AMD route takes the core count from leaf 0x80000008, the other one from leaf 4.
  const TProcessorCounts Counts =
      VendorId == VendorIdStrings[pvAMD] ? CountProcessorsAmd(Processor) : CountProcessorsOther(Processor);
  return Description + ", " + FixedOneDecimal(ClockHz / 1e6, DecimalSeparator) + " MHz" + CountText(Counts);
}

std::string GetCpuDescription(TProcessorProbe& Processor)
{
  // The first call in a process waits for the clock measurement.
  return DescribeCpu(Processor, MeasureCpuClock(), UserDecimalSeparator());
}
