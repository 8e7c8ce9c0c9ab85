#include "accuracy/AccuracyReport.h"

#include <cmath>
#include <cstdio>

namespace {

std::string Printed(const char* Format, auto... Values)
{
  std::string Text(std::snprintf(nullptr, 0, Format, Values...), '\0');
  std::snprintf(Text.data(), Text.size() + 1, Format, Values...);
  return Text;
}

std::string UlpText(double Ulps, const char* Format)
{
  return std::isinf(Ulps) ? "inf" : Printed(Format, Ulps);
}

const char* KindWord(const TAccuracyRow& Row) { return Row.Peer ? "peer" : "candidate"; }

std::string Joined(const std::vector<std::string>& Texts, const char* Separator)
{
  std::string Line;
  for (const std::string& Text : Texts) Line += (Line.empty() ? "" : Separator) + Text;
  return Line;
}

}  // namespace

std::string FormatAccuracyTable(std::span<const TAccuracyRow> Rows)
{
  const char* const LineFormat = "%-9s %-9s %-25s %-6s %7s %9s %9s %9s %9s %6s %10s %6s  %s\n";
  std::string Table = Printed(LineFormat, "Precision", "Kind", "Name", "Set", "Inputs", "AmpMax",
                              "AmpMean", "PhaseMax", "PhaseMean", "Cancel", "CancelMax", "Faults",
                              "Worst input (XA XP YA YP)");
  for (const TAccuracyRow& Row : Rows) {
    const bool Measured = Row.Measured > 0;
    auto Figure = [&](double Ulps) { return Measured ? UlpText(Ulps, "%.3g") : std::string("-"); };
    Table += Printed(LineFormat, PrecisionWord(Row.Precision), KindWord(Row), Row.Name.c_str(),
                     InputSetName(Row.Set), std::to_string(Row.Inputs).c_str(),
                     Figure(Row.AmplitudeMax).c_str(), Figure(Row.AmplitudeMean).c_str(),
                     Figure(Row.PhaseMax).c_str(), Figure(Row.PhaseMean).c_str(),
                     std::to_string(Row.Cancellations).c_str(),
                     Row.Cancellations > 0 ? UlpText(Row.CancellationMax, "%.3g").c_str() : "-",
                     std::to_string(Row.Faults).c_str(), Joined(Row.WorstInput, " ").c_str());
  }
  return Table;
}

std::string FormatAccuracyCsv(std::span<const TAccuracyRow> Rows)
{
  std::string Csv =
      "precision,kind,name,set,inputs,measured,amplitude_max_ulp,amplitude_mean_ulp,"
      "phase_max_ulp,phase_mean_ulp,cancellations,cancellation_max_ulp,faults,"
      "worst_xa,worst_xp,worst_ya,worst_yp\n";
  for (const TAccuracyRow& Row : Rows) {
    const bool Measured = Row.Measured > 0;
    auto Figure = [&](double Ulps) { return Measured ? UlpText(Ulps, "%.6g") : std::string(); };
    Csv += std::string(PrecisionWord(Row.Precision)) + ',' + KindWord(Row) + ',' + Row.Name + ',' +
           InputSetName(Row.Set) + ',' + std::to_string(Row.Inputs) + ',' +
           std::to_string(Row.Measured) + ',' + Figure(Row.AmplitudeMax) + ',' +
           Figure(Row.AmplitudeMean) + ',' + Figure(Row.PhaseMax) + ',' +
           Figure(Row.PhaseMean) + ',' + std::to_string(Row.Cancellations) + ',' +
           (Row.Cancellations > 0 ? UlpText(Row.CancellationMax, "%.6g") : std::string()) + ',' +
           std::to_string(Row.Faults) + ',' +
           (Row.WorstInput.empty() ? std::string(",,,") : Joined(Row.WorstInput, ",")) + '\n';
  }
  return Csv;
}
