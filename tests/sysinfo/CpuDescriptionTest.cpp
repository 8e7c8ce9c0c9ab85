#include "sysinfo/CpuDescription.h"

#include <gtest/gtest.h>

#include "DumpTestSupport.h"

namespace {

constexpr double AnyClockHz = 1729.26e6;  // shown as 1729.3 MHz

struct TRecordedDescription {
  const char* Dump;
  const char* Description;
};

// Worked out by hand from the registers of each dump.
const TRecordedDescription RecordedDescriptions[] = {
    // The brand string starts with eight blanks.
    {"intel-6d8-dothan",
     "Intel(R) Pentium(R) M processor 1.60GHz (GenuineIntel, type 0, family 6, model D, stepping 8), "
     "1729.3 MHz"},
    // Family 15 shows three digits and the model two; fourteen leading blanks.
    {"intel-f27-northwood",
     "Intel(R) Pentium(R) 4 CPU 2.40GHz (GenuineIntel, type 0, family 00F, model 02, stepping 7), "
     "1729.3 MHz"},
    // The extended family 1 becomes the digit above the F. Leaf 1 reports 4 per package,
    // 0x80000008 four cores: no hardware threads.
    {"amd-100f42-deneb",
     "AMD Phenom(tm) II X4 940 Processor (AuthenticAMD, type 0, family 01F, model 04, stepping 2), "
     "1729.3 MHz, 4 CPU cores, 1 physical CPUs"},
    // Extended model 2 above base model B.
    {"amd-20fb1-manchester",
     "AMD Athlon(tm) 64 X2 Dual Core Processor 3800+ (AuthenticAMD, type 0, family 00F, model 2B, "
     "stepping 1), 1729.3 MHz, 2 CPU cores, 1 physical CPUs"},
    // Intel family 6 shows the extended model too. Leaf 4 counts 8 cores, leaf 1 16 per
    // package: 2 threads per core, odd APIC ids present; 4 / (2 x 8) rounds down to no
    // package at all, and a machine that runs has at least one.
    {"intel-406e3-skylake",
     "Intel(R) Core(TM) i7-6500U CPU @ 2.50GHz (GenuineIntel, type 0, family 6, model 4E, stepping 3), "
     "1729.3 MHz, 4 logical CPUs, 2 CPU cores, 1 physical CPUs"},
    // No extended leaves: the name comes from the table.
    {"intel-633-klamath",
     "Intel Pentium II [Klamath] (GenuineIntel, type 0, family 6, model 3, stepping 3), 1729.3 MHz"},
    // Two board processors without hardware threads.
    {"intel-543-p55c",
     "Intel Pentium MMX (GenuineIntel, type 0, family 5, model 4, stepping 3), 1729.3 MHz, "
     "2 physical CPUs"},
    // One core (leaf 4), two per package, APIC ids 0 and 1.
    {"intel-f43-prescott",
     "Intel(R) Pentium(R) 4 CPU 3.20GHz (GenuineIntel, type 0, family 00F, model 04, stepping 3), "
     "1729.3 MHz, 2 logical CPUs, 1 physical CPUs"},
    // Two cores (leaf 4), two per package: no hardware threads. Blanks inside the brand stay.
    {"intel-6f6-merom",
     "Intel(R) Core(TM)2 CPU         T5600  @ 1.83GHz (GenuineIntel, type 0, family 6, model F, "
     "stepping 6), 1729.3 MHz, 2 CPU cores, 1 physical CPUs"},
    {"intel-f62-presler",
     "Genuine Intel(R) CPU 3.46GHz (GenuineIntel, type 0, family 00F, model 06, stepping 2), "
     "1729.3 MHz, 4 logical CPUs, 2 CPU cores, 1 physical CPUs"},
};

void PrintTo(const TRecordedDescription& Case, std::ostream* Out) { *Out << Case.Dump; }

class RecordedDescriptionTest : public testing::TestWithParam<TRecordedDescription> {};

TEST_P(RecordedDescriptionTest, DescribesTheRecordedProcessor)
{
  TCpuidDump Dump = LoadTestDump(GetParam().Dump);
  EXPECT_EQ(DescribeCpu(Dump, AnyClockHz, '.'), GetParam().Description);
}

INSTANTIATE_TEST_SUITE_P(Dumps, RecordedDescriptionTest, testing::ValuesIn(RecordedDescriptions),
                         [](const testing::TestParamInfo<TRecordedDescription>& Info) {
                           std::string Name = Info.param.Dump;
                           for (char& C : Name)
                             if (!isalnum(static_cast<unsigned char>(C))) C = '_';
                           return Name;
                         });

const std::string IntelLeaf0 = "CPUID 00000000: 00000001-756E6547-6C65746E-49656E69\n";

std::string Leaf1(const char* Eax) { return std::string("CPUID 00000001: ") + Eax + "-00000000-00000000-00000000\n"; }

TEST(DescribeCpuTest, NamesComeFromTheBrandStringOrTheModelTable)
{
  const std::string BrandLeaves =
      "CPUID 80000000: 80000004-00000000-00000000-00000000\n"
      "CPUID 80000002: 20200A09-74736554-00000000-00000000\n";  // tab, line feed, 2 blanks, "Test"
  const std::string EmptyBrand = "CPUID 80000000: 80000004-00000000-00000000-00000000\n";
  struct TCase {
    std::string Dump;
    const char* Description;
  } Cases[] = {
      {IntelLeaf0 + Leaf1("000006D8") + BrandLeaves,
       "Test (GenuineIntel, type 0, family 6, model D, stepping 8), 1729.3 MHz"},
      // A processor with the extended leaves but an empty brand string.
      {IntelLeaf0 + Leaf1("000006D8") + EmptyBrand,
       " (GenuineIntel, type 0, family 6, model D, stepping 8), 1729.3 MHz"},
      {IntelLeaf0 + Leaf1("000006D8"),
       "Intel Pentium M [Dothan] (GenuineIntel, type 0, family 6, model D, stepping 8), 1729.3 MHz"},
      // Extended model 1: model 0x1D, which the table does not know.
      {IntelLeaf0 + Leaf1("000106D0"), "GenuineIntel, type 0, family 6, model 1D, stepping 0, 1729.3 MHz"},
      {IntelLeaf0 + Leaf1("00000F20"),
       "Pentium 4 [Northwood] (GenuineIntel, type 0, family 00F, model 02, stepping 0), 1729.3 MHz"},
      // Family 15 is in the table only with extended family 0.
      {IntelLeaf0 + Leaf1("00100F20"), "GenuineIntel, type 0, family 01F, model 02, stepping 0, 1729.3 MHz"},
      {IntelLeaf0 + Leaf1("000006C0"), "GenuineIntel, type 0, family 6, model C, stepping 0, 1729.3 MHz"},
      {IntelLeaf0 + Leaf1("00002544"),
       "Intel Pentium MMX (GenuineIntel, type 2, family 5, model 4, stepping 4), 1729.3 MHz"},
      {"CPUID 00000000: 00000001-68747541-444D4163-69746E65\n" + Leaf1("00000630"),
       "AMD Duron (AuthenticAMD, type 0, family 6, model 3, stepping 0), 1729.3 MHz"},
      {"CPUID 00000000: 00000001-6F677948-656E6975-6E65476E\n" + Leaf1("00000F21"),
       "HygonGenuine, type 0, family 00F, model 02, stepping 1, 1729.3 MHz"},
      // Without leaf 1 only the clock is left.
      {"CPUID 00000000: 00000000-756E6547-6C65746E-49656E69\n", ", 1729.3 MHz"},
  };
  for (const TCase& Case : Cases) {
    TCpuidDump Dump = DumpFromText(Case.Dump);
    EXPECT_EQ(DescribeCpu(Dump, AnyClockHz, '.'), Case.Description);
  }
}

TEST(DescribeCpuTest, HardwareThreadsCountOnlyWithAnOddApicId)
{
  // Two processors of a Prescott-like single core reporting two per package.
  const std::string Processor0 =
      "------[ Logical CPU #0 ]------\n" + IntelLeaf0 + "CPUID 00000001: 00000F41-00020000-00000000-10000000\n";
  struct TCase {
    const char* SecondLeaf1;
    const char* CountText;
  } Cases[] = {
      {"00000F41-01020000-00000000-10000000", ", 2 logical CPUs, 1 physical CPUs"},  // APIC id 1
      {"00000F41-02020000-00000000-10000000", ", 2 physical CPUs"},                  // ids 0 and 2: two packages
  };
  for (const TCase& Case : Cases) {
    TCpuidDump Dump = DumpFromText(Processor0 + "------[ Logical CPU #1 ]------\n" + IntelLeaf0 +
                                   "CPUID 00000001: " + Case.SecondLeaf1 + "\n");
    EXPECT_EQ(DescribeCpu(Dump, AnyClockHz, '.'),
              std::string("Pentium 4 [Prescott] (GenuineIntel, type 0, family 00F, model 04, "
                          "stepping 1), 1729.3 MHz") +
                  Case.CountText);
  }
}

TEST(DescribeCpuTest, TheClockUsesTheGivenDecimalSeparator)
{
  TCpuidDump Dump = DumpFromText("CPUID 00000000: 00000000-756E6547-6C65746E-49656E69\n");
  EXPECT_EQ(DescribeCpu(Dump, 2394.96e6, ','), ", 2395,0 MHz");
}

TEST(CountProcessorsTest, CountsOfTheRecordedMachines)
{
  struct TCase {
    const char* Dump;
    TProcessorCounts Counts;  // logical, threads per core, cores per package
  } Cases[] = {
      {"intel-6d8-dothan", {1, 1, 1}},  // no hardware-thread bit
      {"intel-543-p55c", {2, 1, 1}},    {"intel-6f6-merom", {2, 1, 2}},      {"intel-f43-prescott", {2, 2, 1}},
      {"intel-f62-presler", {4, 2, 2}}, {"intel-406e3-skylake", {4, 2, 8}},  {"amd-20fb1-manchester", {2, 1, 2}},
      {"amd-100f42-deneb", {4, 1, 4}},  {"amd-870f10-matisse", {16, 1, 16}},  // 0x80000008 counts the threads as cores
                                                                              // here
  };
  for (const TCase& Case : Cases) {
    TCpuidDump Dump = LoadTestDump(Case.Dump);
    const TProcessorCounts Counts =
        VendorIdText(Dump.Cpuid(0)) == "AuthenticAMD" ? CountProcessorsAmd(Dump) : CountProcessorsOther(Dump);
    EXPECT_EQ(Counts.LogicalCount, Case.Counts.LogicalCount) << Case.Dump;
    EXPECT_EQ(Counts.ThreadsPerCore, Case.Counts.ThreadsPerCore) << Case.Dump;
    EXPECT_EQ(Counts.CoresPerPackage, Case.Counts.CoresPerPackage) << Case.Dump;
  }
}

TEST(MeasureCpuClockTest, CountsTimeStampTicksOverTheMeasuredCounterInterval)
{
  // A counter at 1 MHz that advances 70 ms per read, and a time-stamp counter running at
  // exactly 3000 ticks per counter tick. The measured interval is the 280 ms actually
  // elapsed, not the 250 ms asked for.
  int64_t Counter = 1'000'000;
  std::vector<int64_t> CounterAtTimeStamp;
  const TClockCounters Counters = {1'000'000, [&] { return Counter += 70'000; },
                                   [&] {
                                     CounterAtTimeStamp.push_back(Counter);
                                     return static_cast<uint64_t>(Counter) * 3000;
                                   }};
  EXPECT_DOUBLE_EQ(MeasureCpuClockWith(Counters), 3e9);
  ASSERT_EQ(CounterAtTimeStamp.size(), 2u);
  EXPECT_GE(CounterAtTimeStamp[0], 1'070'000 + 500'000) << "half a second of warm-up first";
  EXPECT_EQ(CounterAtTimeStamp[1] - CounterAtTimeStamp[0], 280'000);
}

// A machine with a 1 GHz counter and a 2 GHz time-stamp counter, read 1 ms apart, whose
// measuring windows are stretched by a pause of 10 s.
class TPausingMachine {
 public:
  TPausingMachine(bool TimeStampsCountPauses, int PausedWindows)
      : TimeStampsCountPauses(TimeStampsCountPauses), PausedWindows(PausedWindows)
  {
  }

  TClockCounters Counters()
  {
    return {1'000'000'000, [this] { return ReadCounter(); }, [this] { return ReadTimeStamp(); }};
  }

 private:
  int64_t ReadCounter()
  {
    if (PauseBeforeNextRead) {
      Counter += 10'000'000'000;
      if (TimeStampsCountPauses) CountingTicks += 10'000'000'000;
      PauseBeforeNextRead = false;
    }
    Counter += 1'000'000;
    CountingTicks += 1'000'000;
    return Counter;
  }
  uint64_t ReadTimeStamp()
  {
    // Every first read of a window (C1) is followed by the pause, in the windows that pause.
    const bool WindowStarts = TimeStampReads++ % 2 == 0;
    if (WindowStarts && TimeStampReads / 2 < PausedWindows) PauseBeforeNextRead = true;
    return static_cast<uint64_t>(CountingTicks) * 2;
  }

  bool TimeStampsCountPauses;
  int PausedWindows;
  int64_t Counter = 1'000'000'000;
  int64_t CountingTicks = 0;  // the counter's ticks while the time stamps count
  int TimeStampReads = 0;
  bool PauseBeforeNextRead = false;
};

TEST(MeasureCpuClockTest, ATenSecondWindowNeitherOverflowsNorStandsForTheClock)
{
  struct TCase {
    const char* Name;
    bool TimeStampsCountPauses;
    int PausedWindows;
  };
  const TCase Cases[] = {
      // The time stamps of a quarter second would read 0.25 / 10.25 of the clock.
      {"a paused machine whose time stamps stand still, once", false, 1},
      {"twice", false, 2},
      // 20e9 time stamps times 1e9 exceed 64 bits.
      {"a stopped process whose time stamps count on, every window", true, 1000},
  };
  for (const TCase& Case : Cases) {
    TPausingMachine Machine(Case.TimeStampsCountPauses, Case.PausedWindows);
    EXPECT_DOUBLE_EQ(MeasureCpuClockWith(Machine.Counters()), 2e9) << Case.Name;
  }
}

TEST(MeasureCpuClockTest, ThisProcessorIsMeasuredOnceAndPlausibly)
{
  const double First = MeasureCpuClock();
  EXPECT_GT(First, 100e6);
  EXPECT_LT(First, 20e9);
  EXPECT_EQ(MeasureCpuClock(), First) << "a second call reuses the first measurement";
}

}  // namespace
