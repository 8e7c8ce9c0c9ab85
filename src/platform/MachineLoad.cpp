/*
 * Turns short text files under the two roots of TSystemFiles into numbers, flags and processor
 * lists. The single-value readings go through FirstLine, so a file that is missing or empty
 * becomes an absent reading instead of an error. Nothing is kept between calls.
 */
#include "platform/MachineLoad.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace {

std::optional<std::string> FirstLine(const std::string& Path)
{
  std::ifstream File(Path);
  std::string Line;
  if (!File || !std::getline(File, Line)) return std::nullopt;
  return Line;
}

std::string ProcessorDirectory(int Processor, const TSystemFiles& Files)
{
  return Files.Sys + "/devices/system/cpu/cpu" + std::to_string(Processor);
}

// The whole text must be one number from 0 up: from_chars skips no leading blanks, and the check
// on End refuses trailing characters, so "8x", "" and a value too large for int all give nothing.
std::optional<int> WholeNumber(const std::string& Text)
{
  int Value;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Error != std::errc() || End != Text.data() + Text.size() || Value < 0) return std::nullopt;
  return Value;
}

}  // namespace

std::optional<double> ReadLoadAverage(const TSystemFiles& Files)
{
  const std::optional<std::string> Line = FirstLine(Files.Proc + "/loadavg");
  if (!Line) return std::nullopt;
  std::istringstream Fields(*Line);
  double Load;
  if (!(Fields >> Load)) return std::nullopt;
  return Load;
}

std::optional<std::string> ReadScalingGovernor(int Processor, const TSystemFiles& Files)
{
  return FirstLine(ProcessorDirectory(Processor, Files) + "/cpufreq/scaling_governor");
}

std::optional<bool> ReadBoostEnabled(const TSystemFiles& Files)
{
  const std::string Cpu = Files.Sys + "/devices/system/cpu";
  // The first file that yields a line decides. The two switches have opposite senses: boost "1"
  // and no_turbo "0" both mean true.
  if (const std::optional<std::string> Boost = FirstLine(Cpu + "/cpufreq/boost")) return *Boost == "1";
  if (const std::optional<std::string> NoTurbo = FirstLine(Cpu + "/intel_pstate/no_turbo")) return *NoTurbo == "0";
  return std::nullopt;
}

std::optional<std::vector<int>> ParseProcessorList(const std::string& Text)
{
  std::vector<int> Processors;
  std::istringstream Ranges(Text);
  for (std::string Range; std::getline(Ranges, Range, ',');) {
    const size_t Dash = Range.find('-');
    // Without a dash, substr takes the whole piece and Last equals First, so "0-3,8" gives 0, 1,
    // 2, 3, 8. One bad piece or a descending range rejects the entire list.
    const std::optional<int> First = WholeNumber(Range.substr(0, Dash));
    const std::optional<int> Last = Dash == std::string::npos ? First : WholeNumber(Range.substr(Dash + 1));
    if (!First || !Last || *Last < *First) return std::nullopt;
    for (int Processor = *First; Processor <= *Last; ++Processor) Processors.push_back(Processor);
  }
  if (Processors.empty()) return std::nullopt;
  return Processors;
}

std::vector<int> ReadThreadSiblings(int Processor, const TSystemFiles& Files)
{
  const std::optional<std::string> Line =
      FirstLine(ProcessorDirectory(Processor, Files) + "/topology/thread_siblings_list");
  if (!Line) return {};
  return ParseProcessorList(*Line).value_or(std::vector<int>{});
}

std::map<int, TProcessorTimes> ReadProcessorTimes(const TSystemFiles& Files)
{
  std::map<int, TProcessorTimes> Times;
  std::ifstream Stat(Files.Proc + "/stat");
  for (std::string Line; std::getline(Stat, Line);) {
    // "cpuN user nice system idle iowait irq softirq steal ..."; the line "cpu " sums them all.
    if (!Line.starts_with("cpu") || Line.size() < 4 || Line[3] == ' ') continue;
    std::istringstream Fields(Line.substr(3));
    int Processor;
    if (!(Fields >> Processor)) continue;
    TProcessorTimes Sum;
    uint64_t Value;
    // Stops after steal, because the guest columns that may follow are already counted in user and
    // nice. For "cpu0 10 0 5 80 5 0 0 0" Total is 100 and Busy is 15.
    for (int Column = 0; Column < 8 && Fields >> Value; ++Column) {
      Sum.Total += Value;
      if (Column != 3 && Column != 4) Sum.Busy += Value;  // idle and iowait
    }
    Times[Processor] = Sum;
  }
  return Times;
}
