// vemrix-cli accuracy: every selected candidate, and the peers of its precision (the standard
// library's and SLEEF's), against the correctly rounded polar sum on the chosen input sets.
#include <charconv>
#include <cstdio>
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
  std::optional<TPrecision> Precision;  // every precision when absent
  std::string Name;                     // every candidate and peer when empty
  std::size_t Inputs = DefaultAccuracyInputs;
  std::uint64_t Seed = DefaultAccuracySeed;
  std::vector<TInputSet> Sets{std::begin(AllInputSets), std::end(AllInputSets)};
  bool Csv = false;
};

std::optional<TPrecision> ParsePrecision(const std::string& Word)
{
  for (TPrecision Precision : {TPrecision::Extended, TPrecision::Double, TPrecision::Single})
    if (Word == PrecisionWord(Precision)) return Precision;
  return std::nullopt;
}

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
  for (const auto& Candidate : TPrecisionTraits<P>::Candidates())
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
  switch (Precision) {
    case TPrecision::Extended: return !SubjectsOf<long double>(Name).empty();
    case TPrecision::Double: return !SubjectsOf<double>(Name).empty();
    case TPrecision::Single: return !SubjectsOf<float>(Name).empty();
  }
  return false;
}

// Fills Options from the command line, or returns the message that says what is wrong.
TArgumentsError ParseAccuracyArguments(const TCliArguments& Arguments, TAccuracyOptions& Options)
{
  std::vector<std::string> Positional;
  for (std::size_t I = 0; I < Arguments.size(); ++I) {
    const std::string& Argument = Arguments[I];
    if (Argument == "--csv") {
      Options.Csv = true;
      continue;
    }
    if (!Argument.starts_with("--")) {
      Positional.push_back(Argument);
      continue;
    }
    if (Argument != "--inputs" && Argument != "--seed" && Argument != "--set")
      return "unknown option '" + Argument + "'";
    if (I + 1 == Arguments.size()) return Argument + " needs a value";
    const std::string& Value = Arguments[++I];
    if (Argument == "--inputs") {
      const auto Count = ParseCount(Value, MostInputs);
      if (!Count || *Count == 0)
        return "--inputs '" + Value + "' is not a count from 1 to " + std::to_string(MostInputs);
      Options.Inputs = *Count;
    } else if (Argument == "--seed") {
      const auto Seed = ParseCount(Value, UINT64_MAX);
      if (!Seed) return "--seed '" + Value + "' is not a whole number from 0 to 2^64 - 1";
      Options.Seed = *Seed;
    } else if (Value != "all") {
      Options.Sets.clear();
      for (TInputSet Set : AllInputSets)
        if (Value == InputSetName(Set)) Options.Sets.push_back(Set);
      if (Options.Sets.empty()) return "unknown --set '" + Value + "' (data, sweep, circle or all)";
    }
  }
  if (Positional.size() > 2) return "unexpected argument '" + Positional[2] + "'";
  if (!Positional.empty()) {
    Options.Precision = ParsePrecision(Positional[0]);
    if (!Options.Precision)
      return "unknown precision '" + Positional[0] + "' (Extended, Double or Single)";
  }
  if (Positional.size() == 2) {
    Options.Name = Positional[1];
    if (!HasSubject(*Options.Precision, Options.Name))
      return "no candidate or peer '" + Options.Name + "' in " + PrecisionWord(*Options.Precision);
  }
  return std::nullopt;
}

int RunAccuracyCommand(const TCliArguments& Arguments)
{
  TAccuracyOptions Options;
  if (const TArgumentsError Error = ParseAccuracyArguments(Arguments, Options))
    return CliUsageError(AccuracyCommand, *Error);

  std::vector<TAccuracyRow> Rows;
  try {
    if (!Options.Precision || *Options.Precision == TPrecision::Extended) AppendRows<long double>(Options, Rows);
    if (!Options.Precision || *Options.Precision == TPrecision::Double) AppendRows<double>(Options, Rows);
    if (!Options.Precision || *Options.Precision == TPrecision::Single) AppendRows<float>(Options, Rows);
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

}  // namespace

const TCliCommand AccuracyCommand = {
    "accuracy",
    "vemrix-cli accuracy [PRECISION [NAME]] [--inputs N] [--seed S] "
    "[--set data|sweep|circle|all] [--csv]",
    RunAccuracyCommand, CheckArgumentsWith<TAccuracyOptions, ParseAccuracyArguments>};
