/*
 * Checks that probe threads run on exactly the processors asked for, and what happens when they
 * cannot or do not finish in time. AllowedProcessors gives the calling thread's set,
 * RunPinnedProbes runs one probe for each entry of a list, and the results come back in the order
 * of that list. CPUID leaf 1 serves as the probe because its answer tells the processors apart.
 */
#include "platform/ProcessorAffinity.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Bits 24 to 31 of EBX hold the initial APIC id of the processor that runs the instruction, which
// lets a test compare where two probes ran.
TCpuidResult CpuidLeaf1()
{
  TCpuidResult R;
  asm volatile("cpuid" : "=a"(R.Eax), "=b"(R.Ebx), "=c"(R.Ecx), "=d"(R.Edx) : "a"(1), "c"(0));
  return R;
}

// Restricts the calling thread to some processors for the life of the object.
class TRestrictedAffinity {
 public:
  explicit TRestrictedAffinity(const std::vector<int>& Processors)
  {
    EXPECT_EQ(sched_getaffinity(0, sizeof Saved, &Saved), 0);
    cpu_set_t Set;
    CPU_ZERO(&Set);
    for (int Processor : Processors) CPU_SET(Processor, &Set);
    EXPECT_EQ(sched_setaffinity(0, sizeof Set, &Set), 0);
  }
  // Gives the set back even when a failed ASSERT leaves the test early. Pid 0 means the calling
  // thread, so the object must end on the thread that made it.
  ~TRestrictedAffinity() { sched_setaffinity(0, sizeof Saved, &Saved); }

 private:
  cpu_set_t Saved;
};

TEST(ProcessorAffinityTest, EveryProbeRunsOnItsOwnProcessorOfTheAllowedSet)
{
  const std::vector<int> Allowed = AllowedProcessors();
  ASSERT_FALSE(Allowed.empty());
  const auto Pinned = RunPinnedProbes(Allowed, CpuidLeaf1, 1000ms);
  ASSERT_EQ(Pinned.size(), Allowed.size());
  for (size_t I = 0; I < Allowed.size(); ++I) EXPECT_EQ(Pinned[I].Processor, Allowed[I]);
  EXPECT_EQ(LiveProcessor().ProcessorCount(), Allowed.size());
}

TEST(ProcessorAffinityTest, ASparseSetPinsEachProbeToTheProcessorOfItsPlace)
{
  const std::vector<int> Allowed = AllowedProcessors();
  if (Allowed.size() < 2) GTEST_SKIP() << "needs two processors";
  // With processors 0 to 7 allowed this is {0, 7}: the second probe must go to processor 7, not to
  // processor 1 as its index would suggest.
  const std::vector<int> Sparse = {Allowed.front(), Allowed.back()};
  TRestrictedAffinity Restricted(Sparse);

  EXPECT_EQ(AllowedProcessors(), Sparse);
  const auto Pinned = RunPinnedProbes(AllowedProcessors(), CpuidLeaf1, 1000ms);
  ASSERT_EQ(Pinned.size(), 2u);
  EXPECT_EQ(Pinned[0].Processor, Sparse[0]);
  EXPECT_EQ(Pinned[1].Processor, Sparse[1]) << "the second probe belongs on the last processor";

  // The live processor reaches the same two: their initial APIC ids agree.
  EXPECT_EQ(LiveProcessor().ProcessorCount(), 2u);
  const auto Leaf1 = LiveProcessor().CpuidOnEachProcessor(2, 1);
  ASSERT_EQ(Leaf1.size(), 2u);
  EXPECT_EQ(Leaf1[0].Ebx >> 24, Pinned[0].Registers.Ebx >> 24);
  EXPECT_EQ(Leaf1[1].Ebx >> 24, Pinned[1].Registers.Ebx >> 24);
  // Only two processors are allowed here, so asking for three must throw.
  EXPECT_THROW(LiveProcessor().CpuidOnEachProcessor(3, 1), std::runtime_error);
}

TEST(ProcessorAffinityTest, ProbesStillRunningAtTheTimeOutFinishSafelyAfterTheCallReturns)
{
  // Three probes on the same processor are enough here, as they only wait.
  const std::vector<int> Processors(3, AllowedProcessors().front());
  std::promise<void> Release;
  auto Released = Release.get_future().share();
  auto Finished = std::make_shared<std::atomic<int>>(0);
  try {
    // The probes outlive this call, so they capture the shared future and the counter by value and
    // own what they still use after the time-out.
    RunPinnedProbes(
        Processors,
        [Released, Finished] {
          Released.wait();
          ++*Finished;
          return TCpuidResult{};
        },
        20ms);
    ADD_FAILURE() << "no time-out reported";
  } catch (const std::runtime_error& Error) {
    EXPECT_STREQ(Error.what(), "Processor probe threads did not finish within 20 ms");
  }
  EXPECT_EQ(*Finished, 0);
  Release.set_value();
  // Waits up to 500 times 10 ms, that is 5 s, and stops as soon as all three are done.
  for (int Wait = 0; Wait < 500 && *Finished < 3; ++Wait) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(*Finished, 3) << "the detached probes ran to their end";
}

TEST(ProcessorAffinityTest, AProcessorThatCannotBeReachedIsReportedByNumber)
{
  // Lies beyond the configured processors, so the kernel refuses the pin with EINVAL.
  const int Missing = static_cast<int>(sysconf(_SC_NPROCESSORS_CONF)) + 5;
  try {
    RunPinnedProbes({AllowedProcessors().front(), Missing}, CpuidLeaf1, 1000ms);
    ADD_FAILURE() << "pinning to a missing processor succeeded";
  } catch (const std::system_error& Error) {
    EXPECT_EQ(Error.code().value(), EINVAL);
    EXPECT_NE(std::string(Error.what()).find("processor " + std::to_string(Missing)), std::string::npos)
        << Error.what();
  }
}

}  // namespace
