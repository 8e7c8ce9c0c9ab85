// What makes timings on this machine noisy right now, said once before timing starts.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/MachineLoad.h"

struct TSiblingLoad {
  int Processor;
  double BusyShare;  // 0 to 1, over the sample
};

// The readings the warnings are judged from.
struct TNoiseReadings {
  std::optional<double> LoadAverage;   // 1 minute
  int AllowedProcessors = 1;           // the processors this process may run on
  int TimingProcessor = -1;            // where the timing thread runs (or ran when read)
  std::vector<std::string> Governors;  // cpufreq governors of the allowed processors, distinct
  std::optional<bool> Boost;
  std::vector<TSiblingLoad> Siblings;  // the other hardware threads of the timing core
  bool Pinned = false;                 // the timing thread is held on one processor
};

// Reads the machine: load, governors, boost, and how busy the timing processor's SMT siblings
// are over Sample. Pinned is taken from the caller, who knows whether it will pin.
TNoiseReadings ReadNoise(int TimingProcessor, bool Pinned, std::chrono::milliseconds Sample,
                         const TSystemFiles& Files = {});

// One sentence each, for what applies: a load average above half the allowed processors, a
// governor other than performance, boost on, a sibling more than half busy, a thread that the
// scheduler may move.
std::vector<std::string> NoiseWarnings(const TNoiseReadings& Readings);
