#include "platform/ProcessorAffinity.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

namespace {

// A processor set sized at run time, so that machines with more processors than a fixed
// cpu_set_t holds are served too.
class TProcessorSet {
 public:
  explicit TProcessorSet(int Processors) : Set(CPU_ALLOC(Processors)), Bytes(CPU_ALLOC_SIZE(Processors))
  {
    if (Set == nullptr) throw std::system_error(ENOMEM, std::system_category(), "CPU_ALLOC");
    CPU_ZERO_S(Bytes, Set);
  }
  ~TProcessorSet() { CPU_FREE(Set); }
  TProcessorSet(const TProcessorSet&) = delete;
  TProcessorSet& operator=(const TProcessorSet&) = delete;

  cpu_set_t* Set;
  size_t Bytes;
};

// Pins the calling thread to Processor; returns 0 or the error number.
int PinCallingThread(int Processor)
{
  if (Processor < 0) return EINVAL;
  TProcessorSet Only(Processor + 1);
  CPU_SET_S(Processor, Only.Bytes, Only.Set);
  return pthread_setaffinity_np(pthread_self(), Only.Bytes, Only.Set);
}

// What the caller and its probe threads share; each thread holds it as long as it runs.
struct TProbeRun {
  explicit TProbeRun(TPinnedProbe Work, size_t Count)
      : Probe(std::move(Work)), Results(Count), PinErrors(Count, 0), Finished(Count, false)
  {
  }

  const TPinnedProbe Probe;
  std::mutex Lock;
  std::condition_variable AllFinished;
  std::vector<TPinnedProbeResult> Results;
  std::vector<int> PinErrors;
  std::vector<bool> Finished;
  size_t FinishedCount = 0;
};

void RunOneProbe(const std::shared_ptr<TProbeRun>& Run, size_t Index, int Processor)
{
  TPinnedProbeResult Result;
  const int PinError = PinCallingThread(Processor);
  if (PinError == 0) {
    Result.Registers = Run->Probe();
    Result.Processor = sched_getcpu();
  }
  std::lock_guard Guard(Run->Lock);
  Run->Results[Index] = Result;
  Run->PinErrors[Index] = PinError;
  Run->Finished[Index] = true;
  ++Run->FinishedCount;
  Run->AllFinished.notify_all();
}

}  // namespace

std::vector<int> AllowedProcessors()
{
  int Capacity = std::max<long>(CPU_SETSIZE, sysconf(_SC_NPROCESSORS_CONF));
  for (;;) {
    TProcessorSet Allowed(Capacity);
    if (sched_getaffinity(0, Allowed.Bytes, Allowed.Set) == 0) {
      std::vector<int> Processors;
      for (int Processor = 0; Processor < Capacity; ++Processor)
        if (CPU_ISSET_S(Processor, Allowed.Bytes, Allowed.Set)) Processors.push_back(Processor);
      return Processors;
    }
    // EINVAL: the kernel's set is larger than ours.
    if (errno != EINVAL) throw std::system_error(errno, std::system_category(), "sched_getaffinity");
    Capacity *= 2;
  }
}

std::vector<TPinnedProbeResult> RunPinnedProbes(const std::vector<int>& Processors, TPinnedProbe Probe,
                                                std::chrono::milliseconds Timeout)
{
  const auto Run = std::make_shared<TProbeRun>(std::move(Probe), Processors.size());
  std::vector<std::thread> Threads;
  Threads.reserve(Processors.size());
  std::exception_ptr StartFailure;
  try {
    for (size_t I = 0; I < Processors.size(); ++I) Threads.emplace_back(RunOneProbe, Run, I, Processors[I]);
  } catch (...) {
    StartFailure = std::current_exception();
  }

  std::unique_lock Guard(Run->Lock);
  const bool AllInTime =
      Run->AllFinished.wait_for(Guard, Timeout, [&] { return Run->FinishedCount == Threads.size(); });
  // A finished thread only has its return left, so joining it is immediate; one still running
  // keeps the shared state alive by itself.
  for (size_t I = 0; I < Threads.size(); ++I) {
    if (Run->Finished[I]) Threads[I].join();
    else Threads[I].detach();
  }
  if (StartFailure) std::rethrow_exception(StartFailure);
  if (!AllInTime)
    throw std::runtime_error("Processor probe threads did not finish within " + std::to_string(Timeout.count()) +
                             " ms");
  for (size_t I = 0; I < Threads.size(); ++I) {
    if (Run->PinErrors[I] != 0)
      throw std::system_error(Run->PinErrors[I], std::system_category(),
                              "pthread_setaffinity_np to processor " + std::to_string(Processors[I]));
  }
  return Run->Results;
}

int CurrentProcessor() { return sched_getcpu(); }

TThreadPin::TThreadPin(int Processor) : Before(AllowedProcessors())
{
  if (const int Error = PinCallingThread(Processor))
    throw std::system_error(Error, std::system_category(), "cannot pin to processor " + std::to_string(Processor));
}

TThreadPin::~TThreadPin()
{
  TProcessorSet Restored(Before.empty() ? 1 : Before.back() + 1);
  for (int Processor : Before) CPU_SET_S(Processor, Restored.Bytes, Restored.Set);
  pthread_setaffinity_np(pthread_self(), Restored.Bytes, Restored.Set);
}

void TProcessorRotation::Next()
{
  if (Processors.empty()) return;
  // Released first, so that the new pin remembers the processors the thread had before any.
  Pin.reset();
  Pin.emplace(Processors[Position]);
  Position = (Position + 1) % Processors.size();
}
