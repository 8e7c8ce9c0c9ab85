// The processor's identification instructions behind one small interface, so that a recorded
// CPUID dump can stand in for the processor the program runs on.
#pragma once

#include <cstdint>
#include <vector>

// The four registers that one CPUID leaf returns.
struct TCpuidResult {
  uint32_t Eax = 0, Ebx = 0, Ecx = 0, Edx = 0;
  bool operator==(const TCpuidResult&) const = default;
};

class TProcessorProbe {
 public:
  virtual ~TProcessorProbe() = default;
  // Whether bit 21 (ID) of EFLAGS can be toggled, that is whether CPUID exists.
  virtual bool CpuidSupported() = 0;
  // The x87 presence test for processors without CPUID.
  virtual bool FpuPresent() = 0;
  // CPUID with EAX = Leaf and ECX = SubLeaf.
  virtual TCpuidResult Cpuid(uint32_t Leaf, uint32_t SubLeaf = 0) = 0;
  // Whether one SSE instruction runs, that is whether the operating system saves SSE state.
  virtual bool SseInstructionRuns() = 0;
  // The number of logical processors this process may run on.
  virtual uint32_t ProcessorCount() = 0;
  // CPUID Leaf (sub-leaf 0) on each of the first Count of those processors, element i from
  // processor i. Raises an exception when a processor cannot be reached.
  virtual std::vector<TCpuidResult> CpuidOnEachProcessor(uint32_t Count, uint32_t Leaf) = 0;
};

// The processor this program runs on. Its processors are those of the process's affinity
// set; CpuidOnEachProcessor runs one thread pinned to each of them, all at once, and waits at
// most LiveProbeTimeoutMs for them.
TProcessorProbe& LiveProcessor();

inline constexpr int LiveProbeTimeoutMs = 1000;
