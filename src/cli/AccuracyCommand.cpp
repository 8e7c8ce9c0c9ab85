// vemrix-cli accuracy: every selected candidate, and the peers of its precision (the standard
// library's and SLEEF's), against the correctly rounded polar sum on the chosen input sets.
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "accuracy/AccuracyReport.h"
#include "accuracy/SleefPeers.h"
#include "accuracy/StdComplexPeers.h"
#include "cli/CliCommands.h"

namespace {

// Inputs per set beyond this would take hours; a typing error more likely than a wish.
constexpr std::size_t MostInputs = 10'000'000;

struct TAccuracyOptions {
  // As given.
  std::optional<std::string> PrecisionText, InputsText, SeedText, SetText;
  // As read.
  std::optional<TPrecision> Precision;  // every precision when absent
  std::string Name;                     // every candidate and peer when empty
  std::size_t Inputs = DefaultAccuracyInputs;
  std::uint64_t Seed = DefaultAccuracySeed;
  std::vector<TInputSet> Sets{std::begin(AllInputSets), std::end(AllInputSets)};
  bool Csv = false;
};

// The whole text as a decimal number without sign, at most Largest.
std::optional<std::uint64_t> ParseCount(const std::string& Text, std::uint64_t Largest)
{
  std::uint64_t Value = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size() || Value > Largest)
    return std::nullopt;
  return Value;
}

template <class P>
std::vector<TAccuracySubject<P>> SubjectsOf(const std::string& Name)
{
  std::vector<TAccuracySubject<P>> Subjects;
  for (const auto& Candidate : Candidates<PrecisionOf<P>>())
    Subjects.push_back({Candidate.Name, Candidate.Func, false});
  Subjects.push_back(StdComplexPeer<P>());
  for (const TSleefPeer<P>& Peer : SleefPeers<P>()) Subjects.push_back(Peer.Subject);
  if (!Name.empty()) std::erase_if(Subjects, [&](const auto& Subject) { return Name != Subject.Name; });
  return Subjects;
}

template <class P>
void AppendRows(const TAccuracyOptions& Options, std::vector<TAccuracyRow>& Rows)
{
  const auto Subjects = SubjectsOf<P>(Options.Name);
  for (TAccuracyRow& Row : RunAccuracy<P>(Subjects, Options.Sets, Options.Inputs, Options.Seed))
    Rows.push_back(std::move(Row));
}

bool HasSubject(TPrecision Precision, const std::string& Name)
{
  return VisitPrecision(Precision, [&](auto P) { return !SubjectsOf<TFieldOf<decltype(P)>>(Name).empty(); });
}

TArgumentsError CheckAccuracyOptions(TAccuracyOptions& Options)
{
  if (Options.InputsText) {
    const auto Count = ParseCount(*Options.InputsText, MostInputs);
    if (!Count || *Count == 0)
      return "--inputs '" + *Options.InputsText + "' is not a count from 1 to " + std::to_string(MostInputs);
    Options.Inputs = *Count;
  }
  if (Options.SeedText) {
    const auto Seed = ParseCount(*Options.SeedText, UINT64_MAX);
    if (!Seed) return "--seed '" + *Options.SeedText + "' is not a whole number from 0 to 2^64 - 1";
    Options.Seed = *Seed;
  }
  if (Options.SetText && *Options.SetText != "all") {
    Options.Sets.clear();
    for (TInputSet Set : AllInputSets)
      if (*Options.SetText == InputSetName(Set)) Options.Sets.push_back(Set);
    if (Options.Sets.empty()) return "unknown --set '" + *Options.SetText + "' (data, sweep, circle or all)";
  }
  if (Options.PrecisionText) {
    TPrecision Precision;
    if (TArgumentsError Error = ReadPrecision(*Options.PrecisionText, Precision)) return Error;
    Options.Precision = Precision;
  }
  if (!Options.Name.empty() && !HasSubject(*Options.Precision, Options.Name))
    return "no candidate or peer '" + Options.Name + "' in " + PrecisionWord(*Options.Precision);
  return std::nullopt;
}

int RunAccuracyCommand(const TAccuracyOptions& Options)
{
  std::vector<TAccuracyRow> Rows;
  try {
    for (TPrecision Precision : AllPrecisions)
      if (!Options.Precision || *Options.Precision == Precision)
        VisitPrecision(Precision, [&](auto P) { AppendRows<TFieldOf<decltype(P)>>(Options, Rows); });
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "vemrix-cli accuracy: %s\n", Error.what());
    return 1;
  }
  if (Options.Csv) {
    std::fputs(FormatAccuracyCsv(Rows).c_str(), stdout);
    return 0;
  }
  std::printf("Errors in ULPs of each precision against the correctly rounded polar sum; "
              "%zu inputs per set, seed %llu.\n"
              "Max and mean leave out cancellations (|X+Y| below 1e-3 of the larger amplitude), "
              "counted apart, and faults (calls that trapped).\n\n",
              Options.Inputs, static_cast<unsigned long long>(Options.Seed));
  std::fputs(FormatAccuracyTable(Rows).c_str(), stdout);
  return 0;
}

TCommandActions DefineAccuracy(CLI::App& Command)
{
  auto Options = std::make_shared<TAccuracyOptions>();
  Command.add_option("PRECISION", Options->PrecisionText, "Extended, Double or Single, in any case (all three when left out)");
  Command.add_option("NAME", Options->Name, "One candidate, or a peer of the precision (std::complex<T>, SLEEF_u10, ...)")
      ->needs(Command.get_option("PRECISION"));
  Command.add_option("--inputs", Options->InputsText,
                     "Inputs per set, 1 to " + std::to_string(MostInputs) + " (default " +
                         std::to_string(DefaultAccuracyInputs) + ")");
  Command.add_option("--seed", Options->SeedText, "Seed of the random inputs, 0 to 2^64 - 1 (default " +
                                                      std::to_string(DefaultAccuracySeed) + ")");
  Command.add_option("--set", Options->SetText, "data, sweep, circle or all (default all)");
  Command.add_flag("--csv", Options->Csv, "Comma-separated values with a header row instead of the table");
  SetCommandFooter(
      Command,
      "Compares every candidate, and the peers of its precision (kind 'peer': the standard "
      "library's std::polar + std::abs + std::arg on std::complex, and SLEEF's sincos, hypot "
      "and atan2 in double and single), with the correctly rounded polar sum "
      "(MPFR). Input sets: data (the benchmark's whole numbers 1 to 1000), sweep (the validation "
      "sweep's powers of ten), circle (amplitudes 0.5 to 2, phases -pi to pi).\n"
      "Output: one row per precision, candidate and set: Inputs, AmpMax and AmpMean (errors of "
      "the amplitude in ULPs of the precision), PhaseMax and PhaseMean (of the phase, in ULPs), "
      "Cancel (inputs where |X+Y| is below 1e-3 of the larger amplitude, left out of max and "
      "mean) and CancelMax (their largest error of either field), Faults (calls that trapped), and the worst input XA XP YA YP, which "
      "'vemrix-cli eval' reproduces.",
      "the reference computation failed");
  return {[Options] { return CheckAccuracyOptions(*Options); },
          [Options] { return RunAccuracyCommand(*Options); }};
}

}  // namespace

const TCliCommand AccuracyCommand = {
    "accuracy", "Measure each candidate's error in ULPs against the correctly rounded polar sum",
    DefineAccuracy};
