// A recorded CPUID dump standing in for a processor, so that identification and description
// can be run for machines other than this one.
//
// The format is that of the common CPUID dump tools:
//   ------[ Logical CPU #0 ]------
//   allcpu: Valid
//   CPUID 00000000: 0000000A-756E6547-6C65746E-49656E69
//   CPUID 00000004: 04000121-01C0003F-0000003F-00000001
//   CPUID 00000004: 04000122-01C0003F-0000003F-00000001
// - Each "Logical CPU" section is one logical processor of the recorded system; the first is
//   the one identification reads. Newer versions of the tool title it
//   "------[ CPUID Registers / Logical CPU #0 ]------" and follow it with sections of other
//   registers ("MSR Registers / Logical CPU #0"), which open no processor's section. CPUID lines before any section
//   heading (a dump of bare register lines) form a single processor. Other sections (versions, MSRs, ...) are skipped.
// - A register line gives leaf, then EAX-EBX-ECX-EDX in hexadecimal. A leaf with sub-leaves
//   repeats once per sub-leaf, in sub-leaf order, or names its sub-leaf in a "[SL nn]"
//   annotation (hexadecimal); any other text after the registers is ignored.
// - A leaf or sub-leaf the dump does not record reads as four zero registers, as a real
//   processor answers for a leaf it does not support within its range.
// - A FIFO is read from the program that writes to it; one without a writer is given up on.
// - A dump is at most MaxCpuidDumpBytes long, a line at most MaxCpuidDumpLineLength: far
//   more than any real dump, little enough for memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/ProcessorProbe.h"

inline constexpr size_t MaxCpuidDumpBytes = size_t(64) << 20;
inline constexpr size_t MaxCpuidDumpLineLength = 65536;

// A dump that cannot be read; the message names the source and the line.
class TCpuidDumpError : public std::runtime_error {
 public:
  TCpuidDumpError(const std::string& Source, int Line, const std::string& Problem);
  explicit TCpuidDumpError(const std::string& Message) : std::runtime_error(Message) {}
};

class TCpuidDump : public TProcessorProbe {
 public:
  // Source names the dump in error messages.
  static TCpuidDump Parse(std::istream& Text, const std::string& Source);
  static TCpuidDump Load(const std::string& FileName);

  // The recorded processor had CPUID, an x87 unit, and an operating system saving SSE state.
  bool CpuidSupported() override { return true; }
  bool FpuPresent() override { return true; }
  bool SseInstructionRuns() override { return true; }

  // Processor 0 answers.
  TCpuidResult Cpuid(uint32_t Leaf, uint32_t SubLeaf = 0) override;
  uint32_t ProcessorCount() override { return static_cast<uint32_t>(Processors.size()); }
  std::vector<TCpuidResult> CpuidOnEachProcessor(uint32_t Count, uint32_t Leaf) override;

 private:
  using TLeaves = std::map<std::pair<uint32_t, uint32_t>, TCpuidResult>;  // (leaf, sub-leaf)
  static TCpuidResult Lookup(const TLeaves& Leaves, uint32_t Leaf, uint32_t SubLeaf);

  std::vector<TLeaves> Processors;
};
