/*
 * Gathers readings that show how much a timing run is likely to be disturbed, and turns them into
 * sentences for the user. ReadNoise fills a TNoiseReadings and may sleep while it samples;
 * NoiseWarnings judges that struct alone and reads nothing from the machine. A reading that could
 * not be obtained stays empty or is left out, and then causes no warning.
 */
#include "cli/NoiseWarnings.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <thread>

#include "platform/ProcessorAffinity.h"

namespace {

std::string Format(const char* Pattern, auto... Values)
{
  // snprintf cuts a longer text at 255 characters. The values pass through C varargs, so they must
  // match the pattern's specifiers, and a std::string cannot be among them.
  char Text[256];
  std::snprintf(Text, sizeof Text, Pattern, Values...);
  return Text;
}

}  // namespace

TNoiseReadings ReadNoise(int TimingProcessor, bool Pinned, std::chrono::milliseconds Sample, const TSystemFiles& Files)
{
  TNoiseReadings Readings;
  // Asked without Files, so it describes this process even when the caller supplies other system
  // files.
  const std::vector<int> Allowed = AllowedProcessors();
  Readings.LoadAverage = ReadLoadAverage(Files);
  Readings.AllowedProcessors = static_cast<int>(Allowed.size());
  Readings.TimingProcessor = TimingProcessor;
  Readings.Pinned = Pinned;
  // Keeps a governor once, in order of first appearance, so eight processors with the same
  // governor lead to one warning. Processors without a readable governor are skipped.
  for (int Processor : Allowed)
    if (const std::optional<std::string> Governor = ReadScalingGovernor(Processor, Files))
      if (std::find(Readings.Governors.begin(), Readings.Governors.end(), *Governor) == Readings.Governors.end())
        Readings.Governors.push_back(*Governor);
  Readings.Boost = ReadBoostEnabled(Files);

  std::vector<int> Siblings = ReadThreadSiblings(TimingProcessor, Files);
  // The timing processor's own load is not interference, so it is taken out. With no other sibling
  // left, the early return also saves the sleep.
  std::erase(Siblings, TimingProcessor);
  if (Siblings.empty()) return Readings;
  // The share comes from the difference between two snapshots, so the caller is blocked for Sample
  // in between.
  const std::map<int, TProcessorTimes> Start = ReadProcessorTimes(Files);
  std::this_thread::sleep_for(Sample);
  const std::map<int, TProcessorTimes> End = ReadProcessorTimes(Files);
  for (int Sibling : Siblings) {
    // at() would throw for a processor missing from either snapshot.
    if (!Start.contains(Sibling) || !End.contains(Sibling)) continue;
    const TProcessorTimes &Before = Start.at(Sibling), &After = End.at(Sibling);
    // Without progress in Total there is no share to compute; this also rules out a division by
    // zero.
    if (After.Total <= Before.Total) continue;
    // Busy going from 100 to 160 while Total goes from 1000 to 1100 gives 60 / 100 = 0.6, later
    // reported as 60 %.
    Readings.Siblings.push_back({Sibling, double(After.Busy - Before.Busy) / double(After.Total - Before.Total)});
  }
  return Readings;
}

std::vector<std::string> NoiseWarnings(const TNoiseReadings& R)
{
  std::vector<std::string> Warnings;
  // Dividing by 2.0 keeps the half: for 3 processors the limit is 1.5, not 1.
  if (R.LoadAverage && *R.LoadAverage > R.AllowedProcessors / 2.0)
    Warnings.push_back(
        Format("the load average over the last minute is %.2f for %d processors this process may "
               "use: other work competes for the processors and caches, so timings will vary",
               *R.LoadAverage, R.AllowedProcessors));
  for (const std::string& Governor : R.Governors)
    if (Governor != "performance")
      Warnings.push_back("the CPU frequency governor is '" + Governor +
                         "', not 'performance': the clock may change while a candidate is timed");
  // An unknown boost state counts as off here.
  if (R.Boost.value_or(false))
    Warnings.push_back("CPU boost (turbo) is on: the clock depends on temperature and on the other cores' load");
  for (const TSiblingLoad& Sibling : R.Siblings)
    if (Sibling.BusyShare > 0.5)
      Warnings.push_back(
          Format("processor %d, which shares a core with the timing processor %d, was %.0f %% busy: "
                 "the two share the core's execution units",
                 Sibling.Processor, R.TimingProcessor, 100 * Sibling.BusyShare));
  // Short: pinning was measured not to steady this machine, so this is a note more than advice.
  if (!R.Pinned && R.AllowedProcessors > 1)
    Warnings.push_back(
        Format("the timing thread is not pinned to one processor (%d allowed; --cpu N pins it)", R.AllowedProcessors));
  return Warnings;
}
