// The processors this process may run on, and short probes pinned one to each of them.
#pragma once

#include <chrono>
#include <functional>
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
