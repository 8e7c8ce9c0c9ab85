/*
 * Parses CPUID register dumps from text and checks which processors, leaves and sub-leaves can be
 * queried afterwards, and how unusable input is refused. Recorded dumps come through LoadTestDump;
 * short ones are written in place and go through DumpFromText, whose source name "synthetic"
 * therefore starts their error messages. The refusal tests run the read inside a try block and
 * compare the text of the TCpuidDumpError. Two stream buffers supply what a string cannot: a read
 * that fails and a text that never ends.
 */
#include "sysinfo/CpuidDump.h"

#include <gtest/gtest.h>

#include <functional>
#include <ios>
#include <streambuf>
#include <string>

#include "DumpTestSupport.h"

namespace {

TEST(CpuidDumpTest, EachLogicalCpuSectionIsOneProcessorAndOtherSectionsAreSkipped)
{
  struct TCase {
    const char* Dump;
    uint32_t Processors;
  } Cases[] = {
      {"amd-870f10-matisse", 16},  // followed by "All CPUs" and "MSR Registers" sections
      {"intel-406e3-skylake", 4},
      // Made by hand from the one above in the layout of newer dump tools: per processor a
      // "CPUID Registers" and an "MSR Registers" section, then "All CPUs".
      {"intel-406e3-skylake-register-sections", 4},
      {"intel-6d8-dothan", 1},   // "CPUID Manufacturer :" header lines are no register lines
      {"intel-633-klamath", 1},  // three bare lines, no heading, no final newline
  };
  for (const TCase& Case : Cases) EXPECT_EQ(LoadTestDump(Case.Dump).ProcessorCount(), Case.Processors) << Case.Dump;

  TCpuidDump P55c = LoadTestDump("intel-543-p55c");
  // The first argument is how many processors to ask, the second the leaf. Asking for more than
  // the dump holds throws, as the request for 3 of 2 below shows.
  const std::vector<TCpuidResult> Leaf1 = P55c.CpuidOnEachProcessor(2, 1);
  ASSERT_EQ(Leaf1.size(), 2u);
  EXPECT_EQ(Leaf1[0].Eax, 0x00000543u);
  EXPECT_EQ(Leaf1[1].Eax, 0x00002544u) << "the second board processor reports type 2";
  EXPECT_EQ(P55c.Cpuid(1).Eax, 0x00000543u) << "the first processor answers plain queries";
  EXPECT_THROW(P55c.CpuidOnEachProcessor(3, 1), std::out_of_range);

  TCpuidDump Skylake = LoadTestDump("intel-406e3-skylake");
  TCpuidDump SkylakeSections = LoadTestDump("intel-406e3-skylake-register-sections");
  // The leaf is printed on a mismatch because the loop otherwise hides which one differs between
  // the two layouts.
  for (const uint32_t Leaf : {0x0u, 0x1u, 0x4u, 0xBu, 0x80000004u})
    EXPECT_EQ(SkylakeSections.CpuidOnEachProcessor(4, Leaf), Skylake.CpuidOnEachProcessor(4, Leaf)) << Leaf;

  TCpuidDump Klamath = LoadTestDump("intel-633-klamath");
  EXPECT_EQ(Klamath.Cpuid(2), (TCpuidResult{0x03020101, 0, 0, 0x0C040843}));
}

TEST(CpuidDumpTest, SubLeavesComeFromRepetitionOrFromTheirAnnotation)
{
  TCpuidDump Yonah = LoadTestDump("intel-6e8-yonah");  // leaf 4 three times, no annotation
  EXPECT_EQ(Yonah.Cpuid(4, 0).Eax, 0x00000121u);
  // Unannotated repetitions are numbered from 0 in the order they appear, so the third leaf 4 line
  // answers sub-leaf 2.
  EXPECT_EQ(Yonah.Cpuid(4, 2), (TCpuidResult{0x00000143, 0x0040003F, 0x00000FFF, 0x00000001}));

  TCpuidDump Matisse = LoadTestDump("amd-870f10-matisse");  // leaf 0xD: [SL 00] [SL 01] [SL 02] [SL 09]
  // An annotation overrides the position: the fourth line is marked 09, so it answers sub-leaf 9
  // and leaves sub-leaf 3 empty.
  EXPECT_EQ(Matisse.Cpuid(0xD, 9), (TCpuidResult{0x00000040, 0x00000340, 0, 0}));
  EXPECT_EQ(Matisse.Cpuid(0xD, 3), TCpuidResult{}) << "sub-leaf 3 is not recorded";
  // Annotations other than a sub-leaf are ignored, even with stray brackets.
  EXPECT_EQ(Matisse.Cpuid(0x80000006), (TCpuidResult{0x48006400, 0x68006400, 0x02006140, 0x01009140}));
}

TEST(CpuidDumpTest, AnUnrecordedLeafReadsAsZeros)
{
  TCpuidDump P55c = LoadTestDump("intel-543-p55c");
  EXPECT_EQ(P55c.Cpuid(0x80000000), TCpuidResult{});
  // Leaf 1 itself is recorded here, but only as sub-leaf 0, whose registers must not be handed out
  // for another sub-leaf.
  EXPECT_EQ(P55c.Cpuid(1, 1), TCpuidResult{});
}

TEST(CpuidDumpTest, WindowsLineEndingsAndIndentedLinesAreRead)
{
  TCpuidDump Dump = DumpFromText(
      "------[ Logical CPU #0 ]------\r\n\r\n"
      "  CPUID 00000000: 00000001-756E6547-6C65746E-49656E69\r\n"
      "CPUID 00000001: 000006d8-00000816-00000180-afe9fbff\r\n");
  // The dump writes these registers in lower-case hex digits, which must read the same as
  // upper-case ones.
  EXPECT_EQ(Dump.Cpuid(1), (TCpuidResult{0x000006D8, 0x00000816, 0x00000180, 0xAFE9FBFF}));
}

TEST(CpuidDumpTest, AMalformedDumpIsRejectedNamingItsLine)
{
  const std::string Leaf0 = "CPUID 00000000: 00000001-756E6547-6C65746E-49656E69\n";
  struct TCase {
    std::string Text;
    const char* Message;  // the start of the message
  } Cases[] = {
      {Leaf0 + "CPUID 00000001: 00000633-00000000-0080FBFF\n", "synthetic:2: not a CPUID register line"},
      {Leaf0 + "CPUID 0000001: 00000633-00000000-00000000-0080FBFF\n", "synthetic:2: not a CPUID"},
      {Leaf0 + "CPUID 00000001: 0000063G-00000000-00000000-0080FBFF\n", "synthetic:2: not a CPUID"},
      {Leaf0 + "CPUID 00000001: 00000633-00000000-00000000-0080FBFF0\n", "synthetic:2: not a CPUID"},
      {Leaf0 + "CPUID 00000001: 00000633-00000000-00000000-0080FBFF [SL xy]\n", "synthetic:2: not a CPUID"},
      {"\n\n" + Leaf0 + "CPUID 00000000: 00000001-00000000-00000000-00000000 [SL 00]\n",
       "synthetic:4: CPUID 00000000 sub-leaf 0 is recorded twice"},
      {"------[ Logical CPU #0 ]------\n" + Leaf0 + "------[ Logical CPU #1 ]------\nallcpu: Valid\n",
       "synthetic:3: a Logical CPU section without CPUID lines"},
      {"------[ Versions ]------\nProgram Version : 1\n", "synthetic: no CPUID register lines"},
      {"------[ MSR Registers / Logical CPU #0 ]------\nMSR 0000001B: 0000-0000-FEE0-0900\n",
       "synthetic: no CPUID register lines"},
  };
  for (const TCase& Case : Cases) {
    try {
      DumpFromText(Case.Text);
      ADD_FAILURE() << "accepted: " << Case.Text;
    } catch (const TCpuidDumpError& Error) {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test;
      // any other text gives npos.
      EXPECT_EQ(std::string(Error.what()).rfind(Case.Message, 0), 0u) << Error.what();
    }
  }
}

TEST(CpuidDumpTest, NewerHeadingsThatNameTheLogicalCpuOpenAProcessorsSection)
{
  // Three headings open a processor, in both the newer and the plain form. The Versions section
  // and the two Per-CPU headings, one without a number, carry CPUID lines as bait: reading them
  // would change the count or the registers checked below.
  TCpuidDump Dump = DumpFromText(
      "------[ Versions ]------\n"
      "CPUID 00000000: 00000001-00000000-00000000-00000000\n"
      "------[ CPUID Registers / Logical CPU #0 ]------\n"
      "CPUID 00000000: 00000001-756E6547-6C65746E-49656E69\n"
      "CPUID 00000001: 000406E3-00100800-7FFAFBBF-BFEBFBFF\n"
      "------[ CPUID Registers / Logical CPU #1 ]------\n"
      "CPUID 00000000: 00000001-756E6547-6C65746E-49656E69\n"
      "CPUID 00000001: 000406E3-01100800-7FFAFBBF-BFEBFBFF\n"
      "------[ Logical CPU #2 ]------\n"
      "CPUID 00000001: 000406E3-02100800-7FFAFBBF-BFEBFBFF\n"
      "------[ Per-CPU information / Logical CPU # ]------\n"
      "CPUID 00000001: 00000000-00000000-00000000-00000000\n"
      "------[ Per-CPU information / Logical CPU #3 ]------\n"
      "CPUID 00000001: 00000000-00000000-00000000-00000000\n");
  EXPECT_EQ(Dump.ProcessorCount(), 3u);
  EXPECT_EQ(Dump.Cpuid(0).Ebx, 0x756E6547u) << "the Versions section is skipped";
  const std::vector<TCpuidResult> Leaf1 = Dump.CpuidOnEachProcessor(3, 1);
  // Stops the test here on a wrong size, since the loop below indexes three elements.
  ASSERT_EQ(Leaf1.size(), 3u);
  for (uint32_t Processor = 0; Processor < 3; ++Processor)
    EXPECT_EQ(Leaf1[Processor].Ebx >> 24, Processor) << "the initial APIC id of processor " << Processor;
}

// Gives Text, then fails as a device or a network file system can.
class TFailingText : public std::streambuf {
 public:
  explicit TFailingText(std::string Given) : Text(std::move(Given))
  {
    // The read pointers point into this object's own Text, so they hold only while the object is
    // neither copied nor moved.
    setg(Text.data(), Text.data(), Text.data() + Text.size());
  }

 protected:
  // Called once the given text is used up. The standard stream input functions catch the exception
  // and set badbit, which distinguishes a failed read from an ordinary end of text.
  int_type underflow() override { throw std::ios_base::failure("read error"); }

 private:
  std::string Text;
};

// Lines without end, as a runaway generator would write them.
class TEndlessLines : public std::streambuf {
 public:
  TEndlessLines()
  {
    // Lines of 99 characters stay far below the line bound, so only the total size can stop the
    // reading. The block is 100,000 bytes, and 64 MiB is passed during its 672nd delivery.
    for (int I = 0; I < 1000; ++I) Lines += std::string(99, 'x') + '\n';
  }

 protected:
  int_type underflow() override
  {
    // Rewinds to the start of the same block and never returns end of file. No read area is set
    // beforehand, so the first read comes here too.
    setg(Lines.data(), Lines.data(), Lines.data() + Lines.size());
    return Lines.front();
  }

 private:
  std::string Lines;
};

TEST(CpuidDumpTest, ReadErrorsAndOversizedInputAreReportedAsSuch)
{
  // On Linux a directory can be opened and fails only when read, hence "cannot be read" in its
  // message.
  const std::string Directory = testing::TempDir();
  const std::string Leaf0 = "CPUID 00000000: 00000001-756E6547-6C65746E-49656E69\n";
  TFailingText FailingText(Leaf0);
  TEndlessLines EndlessLines;
  // The stream does not own the buffer, which must outlive the call.
  const auto ParseFrom = [](std::streambuf& Text, const char* Source) {
    std::istream Stream(&Text);
    return TCpuidDump::Parse(Stream, Source);
  };
  struct TCase {
    const char* Name;
    // Deferred, so that the exception is thrown inside the try block of the loop and not while the
    // table is built.
    std::function<TCpuidDump()> Read;
    std::string Message;
  } Cases[] = {
      {"a directory", [&] { return TCpuidDump::Load(Directory); }, Directory + ": cannot be read: Is a directory"},
      {"a special file that fails to read", [] { return TCpuidDump::Load("/proc/self/mem"); },
       "/proc/self/mem: cannot be read: Input/output error"},
      {"a text that fails after a good line", [&] { return ParseFrom(FailingText, "failing"); },
       "failing: cannot be read"},
      {"a device without newlines", [] { return TCpuidDump::Load("/dev/zero"); },
       "/dev/zero:1: a line longer than 65536 characters"},
      {"a last line one character too long", [&] { return DumpFromText(Leaf0 + std::string(65537, 'x')); },
       "synthetic:2: a line longer than 65536 characters"},
      {"a text without end", [&] { return ParseFrom(EndlessLines, "endless"); },
       "endless: larger than 64 MiB, more than any CPUID dump holds"},
  };
  // The bound of 65536 is inclusive, both for a line ended by a newline and for a last line
  // without one.
  EXPECT_EQ(DumpFromText(Leaf0 + std::string(65536, 'x') + "\n" + std::string(65536, 'x')).Cpuid(0).Ebx, 0x756E6547u)
      << "lines as long as the bound are read";
  for (const TCase& Case : Cases) {
    try {
      Case.Read();
      ADD_FAILURE() << Case.Name << " was read as a dump";
    } catch (const TCpuidDumpError& Error) {
      // Compares the whole message, so it also settles that the failing stream, unlike the failing
      // files, is reported without a system error text.
      EXPECT_EQ(Error.what(), Case.Message) << Case.Name;
    }
  }
}

TEST(CpuidDumpTest, AMissingFileIsReportedByName)
{
  try {
    TCpuidDump::Load("/nonexistent/dump.txt");
    ADD_FAILURE() << "a missing file was accepted";
  } catch (const TCpuidDumpError& Error) {
    // A failed open is worded differently from a failed read, and the system's reason follows the
    // path.
    EXPECT_STREQ(Error.what(), "/nonexistent/dump.txt: cannot be opened: No such file or directory");
  }
}

}  // namespace
