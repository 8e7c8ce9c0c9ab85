// vemrix-cli accuracy: every selected candidate, and the peers of its precision (the standard
// library's and SLEEF's), against the correctly rounded polar sum on the chosen input sets; on
// all the processors the process may use, or on one part of the inputs to be merged with the
// others later.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "accuracy/AccuracyReport.h"
#include "accuracy/SleefPeers.h"
#include "accuracy/StdComplexPeers.h"
#include "cli/CliCommands.h"
#include "cli/ProgressMeter.h"
#include "platform/OperatingSystem.h"
#include "platform/ProcessorAffinity.h"

namespace {

// Inputs per set beyond this would take hours; a typing error more likely than a wish.
constexpr std::size_t MostInputs = 10'000'000;
// Threads beyond this are a typing error on any machine the tool runs on.
constexpr std::size_t MostJobs = 1024;

enum class TOutputForm { Table, Csv, Json };

struct TAccuracyOptions {
  // As given.
  std::optional<std::string> PrecisionText, InputsText, SeedText, SetText, JobsText, ShardText;
  bool Csv = false, Json = false;
  // As read.
  std::optional<TPrecision> Precision;  // every precision when absent
  std::string Name;                     // every candidate and peer when empty
  std::size_t Inputs = DefaultAccuracyInputs;
  std::uint64_t Seed = DefaultAccuracySeed;
  std::vector<TInputSet> Sets{std::begin(AllInputSets), std::end(AllInputSets)};
  TOutputForm Form = TOutputForm::Table;
  std::size_t Jobs = 0;                 // the processors the process may use when 0
  std::size_t Shard = 0, Shards = 0;    // the whole run when Shards is 0
  std::vector<std::string> MergeFiles;  // merge these shards instead of measuring
};

// The whole text as a decimal number without sign, at most Largest.
std::optional<std::uint64_t> ParseCount(std::string_view Text, std::uint64_t Largest)
{
  std::uint64_t Value = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size() || Value > Largest) return std::nullopt;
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

bool HasSubject(TPrecision Precision, const std::string& Name)
{
  return VisitPrecision(Precision, [&](auto P) { return !SubjectsOf<TFieldOf<decltype(P)>>(Name).empty(); });
}

// "K/N" with 1 <= K <= N.
bool ParseShard(const std::string& Text, TAccuracyOptions& Options)
{
  const std::size_t Slash = Text.find('/');
  if (Slash == std::string::npos) return false;
  const auto Shard = ParseCount(std::string_view(Text).substr(0, Slash), MostInputs);
  const auto Shards = ParseCount(std::string_view(Text).substr(Slash + 1), MostInputs);
  if (!Shard || !Shards || *Shard == 0 || *Shard > *Shards) return false;
  Options.Shard = *Shard;
  Options.Shards = *Shards;
  return true;
}

// A merge takes what was run from its shards: any option that says what to measure is a mistake.
TArgumentsError CheckMergeOptions(const TAccuracyOptions& Options)
{
  if (Options.PrecisionText) return "--merge takes no precision or name: '" + *Options.PrecisionText + "'";
  const std::pair<const char*, const std::optional<std::string>*> RunOptions[] = {{"--inputs", &Options.InputsText},
                                                                                  {"--seed", &Options.SeedText},
                                                                                  {"--set", &Options.SetText},
                                                                                  {"--jobs", &Options.JobsText},
                                                                                  {"--shard", &Options.ShardText}};
  for (const auto& [Option, Text] : RunOptions)
    if (*Text) return std::string("--merge takes no ") + Option + ": the shards say what was run";
  return std::nullopt;
}

TArgumentsError CheckAccuracyOptions(TAccuracyOptions& Options)
{
  if (Options.Csv && Options.Json) return "--csv and --json exclude each other";
  Options.Form = Options.Json ? TOutputForm::Json : Options.Csv ? TOutputForm::Csv : TOutputForm::Table;
  if (!Options.MergeFiles.empty()) return CheckMergeOptions(Options);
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
  if (Options.JobsText) {
    const auto Jobs = ParseCount(*Options.JobsText, MostJobs);
    if (!Jobs || *Jobs == 0)
      return "--jobs '" + *Options.JobsText + "' is not a count from 1 to " + std::to_string(MostJobs);
    Options.Jobs = *Jobs;
  }
  if (Options.ShardText && !ParseShard(*Options.ShardText, Options))
    return "--shard '" + *Options.ShardText + "' is not K/N with 1 <= K <= N <= " + std::to_string(MostInputs);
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

std::size_t DefaultJobs()
{
  try {
    return AllowedProcessors().size();
  } catch (const std::system_error&) {
    return std::max(1u, std::thread::hardware_concurrency());
  }
}

template <class P>
void AppendRows(const TAccuracyOptions& Options, const TAccuracyRange& Range, TProgressMeter& Progress,
                std::vector<TAccuracyRow>& Rows)
{
  const auto Subjects = SubjectsOf<P>(Options.Name);
  const unsigned Jobs = static_cast<unsigned>(Options.Jobs ? Options.Jobs : DefaultJobs());
  for (TAccuracyRow& Row :
       RunAccuracy<P>(Subjects, Options.Sets, Range, Jobs, [&](std::size_t Finished) { Progress.Advance(Finished); }))
    Rows.push_back(std::move(Row));
}

TAccuracyResult Measure(const TAccuracyOptions& Options)
{
  TAccuracyResult Result;
  Result.Seed = Options.Seed;
  Result.RunInputs = Options.Inputs;
  Result.Shard = Options.Shard;
  Result.Shards = Options.Shards;
  const TAccuracyRange Range = Options.Shards ? ShardRange(Options.Seed, Options.Inputs, Options.Shard, Options.Shards)
                                              : TAccuracyRange{Options.Seed, 0, Options.Inputs};
  const std::size_t Precisions = Options.Precision ? 1 : 3;
  TProgressMeter Progress(Range.Count * Options.Sets.size() * Precisions, StandardErrorIsTerminal(),
                          [](const std::string& Text) {
                            std::fputs(Text.c_str(), stderr);
                            std::fflush(stderr);
                          });
  auto Selected = [&](TPrecision Precision) { return !Options.Precision || *Options.Precision == Precision; };
  for (TPrecision Precision : AllPrecisions)
    if (Selected(Precision))
      VisitPrecision(Precision,
                     [&](auto P) { AppendRows<TFieldOf<decltype(P)>>(Options, Range, Progress, Result.Rows); });
  Progress.Finish();
  return Result;
}

TAccuracyResult Merge(const std::vector<std::string>& Files)
{
  std::vector<TAccuracyResult> Shards;
  for (const std::string& File : Files) {
    std::ifstream Stream(File, std::ios::binary);
    if (!Stream) throw std::runtime_error("cannot open '" + File + "'");
    std::ostringstream Text;
    Text << Stream.rdbuf();
    try {
      Shards.push_back(ParseAccuracyShard(Text.str()));
    } catch (const std::runtime_error& Error) {
      throw std::runtime_error("'" + File + "': " + Error.what());
    }
  }
  return MergeAccuracyShards(Shards, Files);
}

int RunAccuracyCommand(const TAccuracyOptions& Options)
{
  TAccuracyResult Result;
  try {
    Result = Options.MergeFiles.empty() ? Measure(Options) : Merge(Options.MergeFiles);
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "vemrix-cli accuracy: %s\n", Error.what());
    return 1;
  }
  // A shard is only ever written to be merged, so never as the table.
  if (Options.Form == TOutputForm::Json) {
    std::fputs(FormatAccuracyJson(Result).c_str(), stdout);
  } else if (Options.Form == TOutputForm::Csv || Result.Shards > 0) {
    std::fputs(FormatAccuracyCsv(Result).c_str(), stdout);
  } else {
    std::printf(
        "Errors in ULPs of each precision against the correctly rounded polar sum; "
        "%zu inputs per set, seed %llu.\n"
        "Max and mean leave out cancellations (|X+Y| below 1e-3 of the larger amplitude), "
        "counted apart, and faults (calls that trapped).\n\n",
        Result.RunInputs, static_cast<unsigned long long>(Result.Seed));
    std::fputs(FormatAccuracyTable(Result.Rows).c_str(), stdout);
  }
  return 0;
}

TCommandActions DefineAccuracy(CLI::App& Command)
{
  auto Options = std::make_shared<TAccuracyOptions>();
  Command.add_option("PRECISION", Options->PrecisionText,
                     "Extended, Double or Single, in any case (all three when left out)");
  Command
      .add_option("NAME", Options->Name, "One candidate, or a peer of the precision (std::complex<T>, SLEEF_u10, ...)")
      ->needs(Command.get_option("PRECISION"));
  Command.add_option("--inputs", Options->InputsText,
                     "Inputs per set, 1 to " + std::to_string(MostInputs) + " (default " +
                         std::to_string(DefaultAccuracyInputs) + ")");
  Command.add_option("--seed", Options->SeedText,
                     "Seed of the random inputs, 0 to 2^64 - 1 (default " + std::to_string(DefaultAccuracySeed) + ")");
  Command.add_option("--set", Options->SetText, "data, sweep, circle or all (default all)");
  Command.add_option("--jobs", Options->JobsText,
                     "Threads, 1 to " + std::to_string(MostJobs) + " (default: the processors the process may use)");
  Command.add_option("--shard", Options->ShardText,
                     "K/N: measure only the K-th of N disjoint parts of the inputs and write a shard for --merge");
  Command
      .add_option("--merge", Options->MergeFiles, "Combine shard files (CSV or JSON) into the table of the whole run")
      ->expected(1, -1);
  Command.add_flag("--csv", Options->Csv, "Comma-separated values with a header row instead of the table");
  Command.add_flag("--json", Options->Json, "One JSON object instead of the table");
  SetCommandFooter(Command,
                   "Compares every candidate, and the peers of its precision (kind 'peer': the standard "
                   "library's std::polar + std::abs + std::arg on std::complex, and SLEEF's sincos, hypot "
                   "and atan2 in double and single), with the correctly rounded polar sum "
                   "(MPFR). Input sets: data (the benchmark's whole numbers 1 to 1000), sweep (the validation "
                   "sweep's powers of ten), circle (amplitudes 0.5 to 2, phases -pi to pi).\n"
                   "Output: one row per precision, candidate and set: Inputs, AmpMax and AmpMean (errors of "
                   "the amplitude in ULPs of the precision), PhaseMax and PhaseMean (of the phase, in ULPs), "
                   "Cancel (inputs where |X+Y| is below 1e-3 of the larger amplitude, left out of max and "
                   "mean) and CancelMax (their largest error of either field), Faults (calls that trapped), and the "
                   "worst input XA XP YA YP, which "
                   "'vemrix-cli eval' reproduces.",
                   "the reference computation failed");
  return {[Options] { return CheckAccuracyOptions(*Options); }, [Options] { return RunAccuracyCommand(*Options); }};
}

}  // namespace

const TCliCommand AccuracyCommand = {
    "accuracy", "Measure each candidate's error in ULPs against the correctly rounded polar sum", DefineAccuracy};
