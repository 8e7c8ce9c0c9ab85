// The long processor description written into the report headers: brand string or model
// name, vendor text and signature, the clock measured against the performance counter, and
// the numbers of logical processors, cores and physical processors.
#pragma once

#include "platform/UserLocale.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ProcessorProbe.h"

struct TProcessorCounts {
  uint32_t LogicalCount = 0;     // logical processors this process may run on
  uint32_t ThreadsPerCore = 1;   // 1 when the processor has no active hardware threads
  uint32_t CoresPerPackage = 1;  // cores per physical processor package
  bool operator==(const TProcessorCounts&) const = default;
};

// For instance "Intel(R) Pentium(R) M processor 1.73GHz (GenuineIntel, type 0, family 6,
// model D, stepping 8), 1729.3 MHz, 2 CPU cores, 1 physical CPUs". The clock is measured on
// the first call in a process (about three quarters of a second) and reused afterwards.
std::string GetCpuDescription(TProcessorProbe& Processor = LiveProcessor());

// The description for a given clock; the clock's decimal separator is DecimalSeparator.
std::string DescribeCpu(TProcessorProbe& Processor, double ClockHz, char DecimalSeparator = UserDecimalSeparator());

// The counters the clock is measured with: the performance counter and its frequency, and
// the processor's time-stamp counter.
struct TClockCounters {
  int64_t Frequency;
  std::function<int64_t()> ReadCounter;
  std::function<uint64_t()> ReadTimeStamp;
};
TClockCounters LiveClockCounters();

// The processor clock in Hz: half a second of busy waiting so that a processor that idles
// slowly speeds up, then the time-stamp counts of a quarter of a second; a window that took
// more than twice that is measured again. Measured once per process; later calls return the
// first result. Raises what the counter raises.
double MeasureCpuClock();
// One measurement with the given counters, not cached.
double MeasureCpuClockWith(const TClockCounters& Counters);

// The name of a processor without brand string, from its vendor id text, family and model
// (as the description shows them); empty when unknown.
std::string GetCpuModelName(std::string_view VendorId, uint32_t Family, uint32_t Model);

TProcessorCounts CountProcessorsAmd(TProcessorProbe& Processor);
TProcessorCounts CountProcessorsOther(TProcessorProbe& Processor);

// Whether one of Counts.LogicalCount processors reports an odd initial APIC id, which tells
// active hardware threads from plain cores. Reads CPUID leaf 1 on each processor, each on a
// thread pinned to it. Raises when a processor cannot be reached in time.
bool HasOddApicId(const TProcessorCounts& Counts, TProcessorProbe& Processor);
