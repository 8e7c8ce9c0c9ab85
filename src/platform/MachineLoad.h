// What the kernel tells about the machine's load and clocks, read from its files under /proc
// and /sys. Each reading is absent where this kernel or machine does not say (a virtual
// machine often has no cpufreq at all). The two roots can be moved, so that tests can lay out
// the files of any machine.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct TSystemFiles {
  std::string Proc = "/proc";
  std::string Sys = "/sys";
};

// The 1-minute load average.
std::optional<double> ReadLoadAverage(const TSystemFiles& Files = {});

// The cpufreq governor of one processor ("performance", "powersave", "schedutil", ...).
std::optional<std::string> ReadScalingGovernor(int Processor, const TSystemFiles& Files = {});

// Whether the processor may clock above its base frequency: cpufreq's boost switch, or
// intel_pstate's no_turbo (inverted).
std::optional<bool> ReadBoostEnabled(const TSystemFiles& Files = {});

// The hardware threads that share Processor's core, Processor itself included; empty when
// the topology is not known.
std::vector<int> ReadThreadSiblings(int Processor, const TSystemFiles& Files = {});

// A kernel processor list such as "0-3,8,10-11"; nothing when it is malformed.
std::optional<std::vector<int>> ParseProcessorList(const std::string& Text);

// Each processor's time since boot in /proc/stat ticks: busy (everything but idle and
// waiting for I/O) and all of it.
struct TProcessorTimes {
  uint64_t Busy = 0;
  uint64_t Total = 0;
};
std::map<int, TProcessorTimes> ReadProcessorTimes(const TSystemFiles& Files = {});
