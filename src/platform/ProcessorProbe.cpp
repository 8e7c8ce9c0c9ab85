/*
 * Answers the processor questions from the hardware with inline assembly, and the processor count
 * from the calling thread's affinity set. A single CPUID read runs on whichever processor the
 * thread is on; the read on several processors goes through RunPinnedProbes and keeps the
 * registers alone. The object has no state of its own, so one instance serves the whole program.
 */
#include "platform/ProcessorProbe.h"

#include <cpuid.h>

#include <stdexcept>
#include <string>

#include "platform/FaultGuard.h"
#include "platform/ProcessorAffinity.h"

namespace {

class TLiveProcessor final : public TProcessorProbe {
 public:
  bool CpuidSupported() override
  {
    uint64_t Before, After;
    asm volatile(
        "pushfq\n\t"
        "pop %0\n\t"
        "mov %0, %1\n\t"
        "xor $0x200000, %1\n\t"
        "push %1\n\t"
        "popfq\n\t"
        "pushfq\n\t"
        "pop %1"
        : "=&r"(Before), "=&r"(After)
        :
        : "cc");
    // The XOR leaves the bits that differ between the two readings; bit 21 among them means the
    // flip was kept.
    return ((Before ^ After) & 0x200000) != 0;
  }

  bool FpuPresent() override
  {
    // FNINIT resets the unit, so the program's control word is saved around the test.
    uint16_t Saved, Status = 0x5A5A, Control = 0;
    asm volatile("fnstcw %0" : "=m"(Saved));
    // Status starts as 0x5A5A, so a store that never happens cannot pass for the zero that FNINIT
    // leaves.
    asm volatile("fninit\n\tfnstsw %0" : "+m"(Status));
    asm volatile("fnstcw %0" : "=m"(Control));
    asm volatile("fldcw %0" : : "m"(Saved));
    // FNINIT sets the control word to 0x037F, and 0x037F & 0x103F is 0x003F.
    return Status == 0 && (Control & 0x103F) == 0x003F;
  }

  TCpuidResult Cpuid(uint32_t Leaf, uint32_t SubLeaf) override { return CpuidHere(Leaf, SubLeaf); }

  bool SseInstructionRuns() override
  {
    try {
      RunGuarded([] { asm volatile("andps %%xmm0, %%xmm0" : : : "xmm0"); });
      return true;
    } catch (const TProcessorFault&) {
      return false;
    }
  }

  uint32_t ProcessorCount() override { return static_cast<uint32_t>(AllowedProcessors().size()); }

  std::vector<TCpuidResult> CpuidOnEachProcessor(uint32_t Count, uint32_t Leaf) override
  {
    std::vector<int> Processors = AllowedProcessors();
    // Must come before the resize, which would pad a short list with zeros and so probe processor
    // 0 again.
    if (Count > Processors.size())
      throw std::runtime_error("Only " + std::to_string(Processors.size()) + " processors are available, not " +
                               std::to_string(Count));
    Processors.resize(Count);
    // Leaf is captured by value because a thread that outlasts the timeout still uses it after
    // this call has ended.
    const auto Pinned = RunPinnedProbes(
        Processors, [Leaf] { return CpuidHere(Leaf, 0); }, std::chrono::milliseconds(LiveProbeTimeoutMs));
    std::vector<TCpuidResult> Results;
    for (const TPinnedProbeResult& Probe : Pinned) Results.push_back(Probe.Registers);
    return Results;
  }

 private:
  static TCpuidResult CpuidHere(uint32_t Leaf, uint32_t SubLeaf)
  {
    TCpuidResult R;
    __cpuid_count(Leaf, SubLeaf, R.Eax, R.Ebx, R.Ecx, R.Edx);
    return R;
  }
};

}  // namespace

TProcessorProbe& LiveProcessor()
{
  static TLiveProcessor Processor;
  return Processor;
}
