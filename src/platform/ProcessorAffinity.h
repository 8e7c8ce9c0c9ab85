// The processors this process may run on, and short probes pinned one to each of them.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "platform/ProcessorProbe.h"

// The processors the calling thread may run on (its affinity set), in increasing order.
// Raises std::system_error when the set cannot be read.
std::vector<int> AllowedProcessors();

struct TPinnedProbeResult {
  int Processor = -1;      // the processor the probe ran on, as the system reported it there
  TCpuidResult Registers;  // what the probe returned
};

// Work for one probe thread; it must not throw.
using TPinnedProbe = std::function<TCpuidResult()>;

// Runs Probe on one thread per entry of Processors, all at the same time, thread i pinned to
// Processors[i] before it calls Probe, and waits at most Timeout for all of them. Result i
// comes from thread i.
// Raises std::system_error when a thread cannot be started or pinned, and std::runtime_error
// when the threads have not all finished in time. Every thread is joined, or, if it is still
// running when the wait ends, detached: its state is shared with it, never borrowed from the
// caller, so it can finish safely after this function has returned.
std::vector<TPinnedProbeResult> RunPinnedProbes(const std::vector<int>& Processors, TPinnedProbe Probe,
                                                std::chrono::milliseconds Timeout);

// The processor the calling thread runs on at this moment.
int CurrentProcessor();

// Holds the calling thread on one processor while it lives, then gives it back the
// processors it had, so that what is read about the process afterwards (the processors it may
// use) is as before. Raises std::system_error when the thread cannot be pinned there.
class TThreadPin {
 public:
  explicit TThreadPin(int Processor);
  ~TThreadPin();
  TThreadPin(const TThreadPin&) = delete;
  TThreadPin& operator=(const TThreadPin&) = delete;

 private:
  std::vector<int> Before;
};

// Moves the calling thread on to the next of the processors, in turn, at each call of Next,
// and gives it back the processors it had when destroyed. A measurement made in rounds, each
// round on the next processor, samples what every processor's core is like (what else runs
// on it, its clock) instead of being stuck with the one the scheduler happened to leave the
// thread on for its whole run.
class TProcessorRotation {
 public:
  explicit TProcessorRotation(std::vector<int> Processors) : Processors(std::move(Processors)) {}
  // Raises std::system_error when the thread cannot be pinned; does nothing without processors.
  void Next();
  size_t ProcessorCount() const { return Processors.size(); }

 private:
  std::vector<int> Processors;
  size_t Position = 0;
  std::optional<TThreadPin> Pin;
};
