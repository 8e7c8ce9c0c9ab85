// vemrix-cli accuracy: every selected candidate, and the peers of its precision (the standard
// library's and SLEEF's), against the correctly rounded polar sum on the chosen input sets; on
// all the processors the process may use, or on one part of the inputs to be merged with the
// others later.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <fstream>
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
#include "platform/ProcessorAffinity.h"

namespace {

// Inputs per set beyond this would take hours; a typing error more likely than a wish.
constexpr std::size_t MostInputs = 10'000'000;
// Threads beyond this are a typing error on any machine the tool runs on.
constexpr std::size_t MostJobs = 1024;

enum class TOutputForm { Table, Csv, Json };

struct TAccuracyOptions {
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

bool HasSubject(TPrecision Precision, const std::string& Name)
{
  switch (Precision) {
    case TPrecision::Extended: return !SubjectsOf<long double>(Name).empty();
    case TPrecision::Double: return !SubjectsOf<double>(Name).empty();
    case TPrecision::Single: return !SubjectsOf<float>(Name).empty();
  }
  return false;
}

// "K/N" with 1 ≤ K ≤ N.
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

// Fills Options from the command line, or returns the message that says what is wrong.
TArgumentsError ParseAccuracyArguments(const TCliArguments& Arguments, TAccuracyOptions& Options)
{
  std::vector<std::string> Positional;
  std::vector<std::string> RunOptions;  // given options that only a run that measures takes
  bool Merge = false;
  for (std::size_t I = 0; I < Arguments.size(); ++I) {
    const std::string& Argument = Arguments[I];
    if (Argument == "--csv" || Argument == "--json") {
      const TOutputForm Form = Argument == "--csv" ? TOutputForm::Csv : TOutputForm::Json;
      if (Options.Form != TOutputForm::Table && Options.Form != Form) return "--csv and --json exclude each other";
      Options.Form = Form;
      continue;
    }
    if (Argument == "--merge") {
      Merge = true;
      continue;
    }
    if (!Argument.starts_with("--")) {
      (Merge ? Options.MergeFiles : Positional).push_back(Argument);
      continue;
    }
    if (Argument != "--inputs" && Argument != "--seed" && Argument != "--set" && Argument != "--jobs" &&
        Argument != "--shard")
      return "unknown option '" + Argument + "'";
    if (I + 1 == Arguments.size()) return Argument + " needs a value";
    const std::string& Value = Arguments[++I];
    RunOptions.push_back(Argument);
    if (Argument == "--inputs") {
      const auto Count = ParseCount(Value, MostInputs);
      if (!Count || *Count == 0)
        return "--inputs '" + Value + "' is not a count from 1 to " + std::to_string(MostInputs);
      Options.Inputs = *Count;
    } else if (Argument == "--seed") {
      const auto Seed = ParseCount(Value, UINT64_MAX);
      if (!Seed) return "--seed '" + Value + "' is not a whole number from 0 to 2^64 - 1";
      Options.Seed = *Seed;
    } else if (Argument == "--jobs") {
      const auto Jobs = ParseCount(Value, MostJobs);
      if (!Jobs || *Jobs == 0) return "--jobs '" + Value + "' is not a count from 1 to " + std::to_string(MostJobs);
      Options.Jobs = *Jobs;
    } else if (Argument == "--shard") {
      if (!ParseShard(Value, Options))
        return "--shard '" + Value + "' is not K/N with 1 <= K <= N <= " + std::to_string(MostInputs);
    } else if (Value != "all") {
      const std::optional<TInputSet> Set = InputSetOfName(Value);
      if (!Set) return "unknown --set '" + Value + "' (data, sweep, circle or all)";
      Options.Sets = {*Set};
    }
  }
  if (Merge) {
    if (Options.MergeFiles.empty()) return "--merge needs the shard files";
    if (!Positional.empty()) return "--merge takes no precision or name: '" + Positional[0] + "'";
    if (!RunOptions.empty()) return "--merge takes no " + RunOptions[0] + ": the shards say what was run";
    return std::nullopt;
  }
  if (Positional.size() > 2) return "unexpected argument '" + Positional[2] + "'";
  if (!Positional.empty()) {
    Options.Precision = PrecisionOfWord(Positional[0]);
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
  for (TAccuracyRow& Row : RunAccuracy<P>(Subjects, Options.Sets, Range, Jobs,
                                          [&](std::size_t Finished) { Progress.Advance(Finished); }))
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
  TProgressMeter Progress(Range.Count * Options.Sets.size() * Precisions, isatty(STDERR_FILENO) == 1,
                          [](const std::string& Text) {
                            std::fputs(Text.c_str(), stderr);
                            std::fflush(stderr);
                          });
  auto Selected = [&](TPrecision Precision) { return !Options.Precision || *Options.Precision == Precision; };
  if (Selected(TPrecision::Extended)) AppendRows<long double>(Options, Range, Progress, Result.Rows);
  if (Selected(TPrecision::Double)) AppendRows<double>(Options, Range, Progress, Result.Rows);
  if (Selected(TPrecision::Single)) AppendRows<float>(Options, Range, Progress, Result.Rows);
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

int RunAccuracyCommand(const TCliArguments& Arguments)
{
  TAccuracyOptions Options;
  if (const TArgumentsError Error = ParseAccuracyArguments(Arguments, Options))
    return CliUsageError(AccuracyCommand, *Error);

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
    std::printf("Errors in ULPs of each precision against the correctly rounded polar sum; "
                "%zu inputs per set, seed %llu.\n"
                "Max and mean leave out cancellations (|X+Y| below 1e-3 of the larger amplitude), "
                "counted apart, and faults (calls that trapped).\n\n",
                Result.RunInputs, static_cast<unsigned long long>(Result.Seed));
    std::fputs(FormatAccuracyTable(Result.Rows).c_str(), stdout);
  }
  return 0;
}

}  // namespace

const TCliCommand AccuracyCommand = {
    "accuracy",
    "vemrix-cli accuracy [PRECISION [NAME]] [--inputs N] [--seed S] "
    "[--set data|sweep|circle|all] [--jobs N] [--shard K/N] [--csv|--json] | "
    "accuracy --merge FILE... [--csv|--json]",
    RunAccuracyCommand, CheckArgumentsWith<TAccuracyOptions, ParseAccuracyArguments>};
