// vemrix-cli accuracy: every selected candidate, and the peers of its precision (the standard
// library's and SLEEF's), against the correctly rounded polar sum on the chosen input sets; on
// all the processors the process may use, or on one part of the inputs to be merged with the
// others later.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "accuracy/AccuracyReport.h"
#include "accuracy/AccuracySubjects.h"
#include "accuracy/SearchReport.h"
#include "accuracy/SearchStarts.h"
#include "cli/CliCommands.h"
#include "cli/CommandOutput.h"
#include "cli/OptionValues.h"
#include "cli/ProgressMeter.h"
#include "platform/OperatingSystem.h"
#include "platform/ProcessorAffinity.h"

namespace {

// Threads beyond this are a typing error on any machine the tool runs on.
constexpr std::size_t MostJobs = 1024;

// DefineAccuracy binds the command-line options to these members. CheckAccuracyOptions then
// derives Precision, Sets, Recorded and FromClimbs from what was typed, and the work afterwards
// reads the struct as const. The initial values are what a run uses when an option is left out.
struct TAccuracyOptions {
  // As given.
  std::optional<std::string> PrecisionText;
  std::vector<std::string> SetNames;  // each an input set's name or "all"
  bool Stats = false, Search = false;
  std::optional<std::size_t> Climbs, Steps;  // of a search; its defaults when absent
  std::optional<double> TimeLimit;           // seconds
  TOutputOptions Output;
  // As read.
  std::optional<TPrecision> Precision;  // every precision when absent
  std::string Name;                     // every candidate and peer when empty
  std::size_t Inputs = DefaultAccuracyInputs;
  std::uint64_t Seed = DefaultAccuracySeed;
  // Replaced as a whole when SetNames is not empty.
  std::vector<TInputSet> Sets{std::begin(AllInputSets), std::end(AllInputSets)};
  std::size_t Jobs = 0;                 // the processors the process may use when 0
  std::size_t Shard = 0, Shards = 0;    // the whole run when Shards is 0
  std::vector<std::string> MergeFiles;  // merge these shards instead of measuring
  std::vector<std::string> FromFiles;   // a search's recorded inputs are these files' worst ones
  // Filled by ReadRecordedStarts, for a search only. Without a chosen precision it can span
  // several, and AppendFindings picks out those of its own.
  std::vector<TRecordedInputs> Recorded;
  std::size_t FromClimbs = 0;  // the most inputs any routine has in Recorded
};

// Takes the precision's full list and drops what is not called Name. A name unknown to P would
// leave the list empty; CheckAccuracyOptions refuses such a name beforehand.
template <class P>
std::vector<TAccuracySubject<P>> SubjectsOf(const std::string& Name)
{
  std::vector<TAccuracySubject<P>> Subjects = AccuracySubjects<P>();
  if (!Name.empty()) std::erase_if(Subjects, [&](const auto& Subject) { return Name != Subject.Name; });
  return Subjects;
}

// A merge takes what was run from its shards, and a search starts each climb from inputs of
// its own: an option that says otherwise is a mistake. Command has read the options.
TArgumentsError CheckCombinations(const TAccuracyOptions& Options, const CLI::App& Command)
{
  // Counts occurrences on the command line instead of comparing values, so an option typed with
  // its default value is refused as well.
  const auto Given = [&](const char* Option) { return Command.count(Option) > 0; };
  if (!Options.MergeFiles.empty()) {
    // NAME cannot be given without PRECISION, so testing the precision text covers both.
    if (Options.PrecisionText) return "--merge takes no precision or name: '" + *Options.PrecisionText + "'";
    // --search is not in this list because it tells a merge which kind of shard to read.
    for (const char* Measured :
         {"--inputs", "--seed", "--set", "--jobs", "--shard", "--climbs", "--steps", "--time-limit", "--from"})
      if (Given(Measured)) return std::string("--merge takes no ") + Measured + ": the shards say what was run";
  }
  if (!Options.Search) {
    if (Given("--climbs") || Given("--steps") || Given("--time-limit") || Given("--from"))
      return std::string("--climbs, --steps, --time-limit and --from go with --search");
    return std::nullopt;
  }
  // Reached by a search and by a merge of search shards. The merge has had --inputs refused above,
  // so for it only --stats can still fail here.
  if (Given("--inputs")) return std::string("--search takes no --inputs: each climb starts from its own inputs");
  if (Options.Stats) return std::string("--search takes no --stats");
  return std::nullopt;
}

// The worst inputs of the --from files for the routines searched, and the climbs they take;
// then whether the shards find climbs enough.
TArgumentsError ReadRecordedStarts(TAccuracyOptions& Options)
{
  if (!Options.FromFiles.empty()) {
    try {
      // Precision and Name select which routines are read, so both must be settled by now;
      // CheckAccuracyOptions calls this function last for that reason.
      Options.Recorded = ReadRecordedInputs(Options.FromFiles, Options.Precision, Options.Name);
    } catch (const std::runtime_error& Error) {
      // Turns an unusable file into a command-line error, reported before any climb starts.
      return std::string("--from ") + Error.what();
    }
    // The largest count, not the sum: climb J starts each routine from that routine's own J-th
    // input. Routines with 3, 7 and 5 recorded inputs therefore need 7 such climbs.
    for (const TRecordedInputs& Of : Options.Recorded)
      Options.FromClimbs = std::max(Options.FromClimbs, Of.Inputs.size());
  }
  // Keeps at least one climb for each shard, counting recorded and random starts together: 4
  // recorded climbs and --climbs 2 allow up to 6 shards, and 7 are refused. Without --shard,
  // Shards is 0 and the test passes. This is why the function is called even when no --from file
  // was given.
  if (Options.Shards > Options.FromClimbs + Options.Climbs.value_or(DefaultSearchClimbs))
    return "--shard " + std::to_string(Options.Shard) + "/" + std::to_string(Options.Shards) +
           " makes more shards than the search has climbs";
  return std::nullopt;
}

// Runs after the parser and before the work. It returns the first complaint, or nothing when the
// run may start, and on the way turns what was typed into the derived members. The checks on
// files, combinations and shard numbers come first because they need none of those.
TArgumentsError CheckAccuracyOptions(TAccuracyOptions& Options, const CLI::App& Command)
{
  // A --from file is as much an input as a shard: the search's output must not replace the run it started from.
  std::vector<std::string> Inputs = Options.MergeFiles;
  Inputs.insert(Inputs.end(), Options.FromFiles.begin(), Options.FromFiles.end());
  if (TArgumentsError Replaced = Options.Output.CheckNoInputReplaced(Inputs)) return Replaced;
  if (TArgumentsError Combination = CheckCombinations(Options, Command)) return Combination;
  // The parser has checked each of the two numbers against its range on its own, so only their
  // relation is left. Without --shard both are 0 and pass.
  if (Options.Shard > Options.Shards)
    return "--shard " + std::to_string(Options.Shard) + "/" + std::to_string(Options.Shards) +
           " is no part: K is above N";
  if (!Options.SetNames.empty()) {
    // Each --set adds its sets; they are measured in their usual order, each once.
    // "all" is the usual three; hard only when named.
    std::vector<bool> Given(std::size(EveryInputSet), false);
    for (const std::string& Name : Options.SetNames) {
      // The parser admits only set names and "all", so a word that names no set means "all" and
      // marks the usual sets. For example, --set hard --set all marks hard and the usual three,
      // and naming a set twice marks it once.
      const std::optional<TInputSet> Set = InputSetOfName(Name);
      for (std::size_t I = 0; I < Given.size(); ++I)
        Given[I] =
            Given[I] || (Set ? EveryInputSet[I] == *Set : std::ranges::count(AllInputSets, EveryInputSet[I]) > 0);
    }
    // The member starts out holding the usual sets. Without emptying it, --set hard would add to
    // them instead of replacing them.
    Options.Sets.clear();
    for (std::size_t I = 0; I < Given.size(); ++I)
      if (Given[I]) Options.Sets.push_back(EveryInputSet[I]);
  }
  if (Options.PrecisionText) {
    TPrecision Precision;
    if (TArgumentsError Error = ReadPrecision(*Options.PrecisionText, Precision)) return Error;
    Options.Precision = Precision;
  }
  // A name comes only together with a precision, which was read just above, so the optional holds
  // a value whenever the first test lets the second run.
  if (!Options.Name.empty() && !HasAccuracySubject(*Options.Precision, Options.Name))
    return "no candidate or peer '" + Options.Name + "' in " + PrecisionWord(*Options.Precision);
  // A merge is left out because it runs no climbs and has no shard number of its own to check
  // against them.
  if (Options.Search && Options.MergeFiles.empty()) return ReadRecordedStarts(Options);
  return std::nullopt;
}

// Counts the processors the process is allowed to run on, which can be fewer than the machine has,
// for instance under taskset.
std::size_t DefaultJobs()
{
  try {
    return AllowedProcessors().size();
  } catch (const std::system_error&) {
    // hardware_concurrency may return 0 when the number is unknown; the maximum keeps at least one
    // thread.
    return std::max(1u, std::thread::hardware_concurrency());
  }
}

// Measures the selected subjects in precision P and appends to Result. Measure calls it once per
// precision with the same Range and the same meter, so rows and references gather in the order in
// which the precisions are visited.
template <class P>
void AppendRows(const TAccuracyOptions& Options, const TAccuracyRange& Range, TProgressMeter& Progress,
                TAccuracyResult& Result)
{
  const auto Subjects = SubjectsOf<P>(Options.Name);
  const unsigned Jobs = static_cast<unsigned>(Options.Jobs ? Options.Jobs : DefaultJobs());
  std::vector<TReferenceStats> Stats;
  // The call runs once, before the first pass of the loop, and also fills Stats through the
  // pointer. The returned rows live as long as the loop does, so they can be moved out instead of
  // copied.
  for (TAccuracyRow& Row : RunAccuracy<P>(
           Subjects, Options.Sets, Range, Jobs, [&](std::size_t Finished) { Progress.Advance(Finished); },
           TReferenceMethod::Wide, &Stats))
    Result.Rows.push_back(std::move(Row));
  // Pairs by index: RunAccuracy has to leave one entry in Stats for each set, in the order of
  // Options.Sets.
  for (std::size_t I = 0; I < Options.Sets.size(); ++I)
    Result.References.push_back({PrecisionOf<P>, Options.Sets[I], Stats[I]});
}

// Records what is being run in the result, works out the range of inputs and goes through the
// selected precisions one after another. An exception from the measuring passes through to
// RunAccuracyCommand, which reports it.
TAccuracyResult Measure(const TAccuracyOptions& Options)
{
  TAccuracyResult Result;
  Result.Seed = Options.Seed;
  // The size of the whole run, even for a shard; the shard's own share is Range.Count.
  Result.RunInputs = Options.Inputs;
  Result.Shard = Options.Shard;
  Result.Shards = Options.Shards;
  // A run without --shard is the range that starts at input 0 and covers all of Inputs.
  const TAccuracyRange Range = Options.Shards ? ShardRange(Options.Seed, Options.Inputs, Options.Shard, Options.Shards)
                                              : TAccuracyRange{Options.Seed, 0, Options.Inputs};
  // The 3 has to agree with the number of entries in AllPrecisions, or the meter's total is wrong.
  const std::size_t Precisions = Options.Precision ? 1 : 3;
  // The total counts an input once per set and precision, however many routines are measured on
  // it: 1000 inputs on three sets in three precisions make 9000.
  TProgressMeter Progress =
      ProgressOnStandardError(Range.Count * Options.Sets.size() * Precisions, CountedProgress("accuracy", "inputs"));
  auto Selected = [&](TPrecision Precision) { return !Options.Precision || *Options.Precision == Precision; };
  // VisitPrecision turns the run-time value into a type. The lambda uses only the type of its
  // argument, to choose the instance of AppendRows.
  for (TPrecision Precision : AllPrecisions)
    if (Selected(Precision))
      VisitPrecision(Precision, [&](auto P) { AppendRows<TFieldOf<decltype(P)>>(Options, Range, Progress, Result); });
  Progress.Finish();
  return Result;
}

// The search's counterpart of AppendRows. Plan, Deadline and Progress are made once by Search and
// shared by the precisions, so a later precision has only the time that the earlier ones left.
template <class P>
void AppendFindings(const TAccuracyOptions& Options, const TSearchPlan& Plan,
                    std::optional<std::chrono::steady_clock::time_point> Deadline, TProgressMeter& Progress,
                    TSearchResult& Result)
{
  const auto Subjects = SubjectsOf<P>(Options.Name);
  const unsigned Jobs = static_cast<unsigned>(Options.Jobs ? Options.Jobs : DefaultJobs());
  // Options.Recorded may hold inputs of other precisions too; this takes those that belong to the
  // subjects of P.
  const auto Recorded = RecordedInputsOf<P>(Subjects, Options.Recorded);
  for (TSearchFinding& Finding : SearchWorstInputs<P>(
           Subjects, Options.Sets, Plan, Jobs, Deadline, [&](std::size_t Finished) { Progress.Advance(Finished); },
           Recorded))
    Result.Findings.push_back(std::move(Finding));
}

// Fills in the defaults, draws up one plan of climbs and runs it for each selected precision. The
// settings are stored in the result before the work, so that the output can say what was run.
TSearchResult Search(const TAccuracyOptions& Options)
{
  TSearchResult Result;
  Result.Seed = Options.Seed;
  // The defaults are resolved here, so the result holds actual numbers whether or not the options
  // were given. The shard check in ReadRecordedStarts falls back to the same default number of
  // climbs and has to stay in step.
  Result.Climbs = Options.Climbs.value_or(DefaultSearchClimbs);
  Result.Steps = Options.Steps.value_or(DefaultSearchSteps);
  Result.Sets = Options.Sets;
  Result.Shard = Options.Shard;
  Result.Shards = Options.Shards;
  Result.FromClimbs = Options.FromClimbs;
  // Built from the values stored in Result, so the plan and the recorded settings cannot differ.
  // The same plan serves each precision, which is why the meter's total below is its count times
  // the precisions.
  const TSearchPlan Plan =
      SearchPlanOf(Result.Seed, Result.Climbs, Result.Steps, Result.Shard, Result.Shards, Result.FromClimbs);
  std::optional<std::chrono::steady_clock::time_point> Deadline;
  // One deadline for the whole search, not one per precision: with --time-limit 60 and three
  // precisions, all three share the 60 seconds. The steady clock is not moved by changes of the
  // system time.
  if (Options.TimeLimit)
    Deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                      std::chrono::duration<double>(*Options.TimeLimit));
  const std::size_t Precisions = Options.Precision ? 1 : 3;
  TProgressMeter Progress = ProgressOnStandardError(Plan.Count * Precisions, CountedProgress("search", "climbs"));
  for (TPrecision Precision : AllPrecisions)
    if (!Options.Precision || *Options.Precision == Precision)
      VisitPrecision(Precision,
                     [&](auto P) { AppendFindings<TFieldOf<decltype(P)>>(Options, Plan, Deadline, Progress, Result); });
  Progress.Finish();
  return Result;
}

// Searches or merges search shards, then writes the findings. The result is the exit status: 1
// when the work or the writing fails, else 0. RunAccuracyCommand has checked the output places
// before it calls this.
int RunSearchCommand(const TAccuracyOptions& Options)
{
  TSearchResult Result;
  try {
    Result = Options.MergeFiles.empty() ? Search(Options) : MergeSearchShardFiles(Options.MergeFiles);
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "vemrix-cli accuracy: %s\n", Error.what());
    return 1;
  }
  const TOutputDocument Document = SearchDocument(Result);
  // Filled by the first output whose format shows a header and kept for any further one, so they
  // agree; a format without a header does not have the machine described.
  std::optional<TProgramHeader> Header;
  // Format is the callback's own copy, so changing it for one output leaves any other output's
  // format as it was.
  const bool Written = WriteRendered(AccuracyCommand, Options.Output, [&](TOutputFormat Format) {
    // A shard is only ever written to be merged: as the JSON the merge reads, else as CSV.
    if (Result.Shards > 0 && Format != TOutputFormat::Json) Format = TOutputFormat::Csv;
    if (FormatShowsHeader(Format) && !Header) Header = ProgramHeader(DescribeThisMachine());
    return Render(Format, Document, Header.value_or(TProgramHeader{}));
  });
  return Written ? 0 : 1;
}

// The work of the command, entered once CheckAccuracyOptions has found nothing to refuse. A search
// branches off to RunSearchCommand; otherwise a fresh measurement and a merge give the same kind
// of result and share the writing.
int RunAccuracyCommand(const TAccuracyOptions& Options)
{
  // Comes before any measuring or merging, so that a complaint about the output ends the command
  // before a long run and not after it.
  if (!CheckOutputPlaces(AccuracyCommand, Options.Output)) return 1;
  if (Options.Search) return RunSearchCommand(Options);
  TAccuracyResult Result;
  try {
    Result = Options.MergeFiles.empty() ? Measure(Options) : MergeAccuracyShardFiles(Options.MergeFiles);
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "vemrix-cli accuracy: %s\n", Error.what());
    return 1;
  }
  TOutputDocument Document = AccuracyDocument(Result);
  // AppendRows adds one reference entry per precision and set, so a default run has nine. When the
  // result holds none, the JSON gets no reference table.
  if (!Result.References.empty()) {
    // The variable refers to an element inside Document.Tables, so no other table may be added
    // while it is in use.
    TTable& References = Document.Tables.emplace_back(TTable{.Key = "reference", .Audience = TAudience::Json});
    for (const nlohmann::ordered_json& Use : ReferenceUseJson(Result.References)) References.Records.push_back(Use);
  }
  std::optional<TProgramHeader> Header;
  const bool Written = WriteRendered(AccuracyCommand, Options.Output, [&](TOutputFormat Format) {
    // A shard is only ever written to be merged: as the JSON the merge reads, else as CSV.
    if (Format == TOutputFormat::Csv || (Result.Shards > 0 && Format != TOutputFormat::Json))
      return FormatAccuracyCsv(Result);
    // A shard does not get this far: the test above has already sent it to CSV, so a shard asked
    // for as a table is written in a form that can be merged.
    if (Format == TOutputFormat::Table) {
      // The table gathers the routines of equal figures, which the document lists one by one.
      std::string Text;
      for (const std::string& Note : Document.Notes) Text += Note + "\n";
      Text += "\n" + FormatAccuracyTable(Result.Rows);
      // --stats has its effect only here. The document carries the reference figures for JSON
      // whether or not the flag was given.
      return Options.Stats ? Text + "\n" + FormatReferenceUse(Result.References) : Text;
    }
    // The remaining formats are rendered from the document, with the machine described at most
    // once per run.
    if (FormatShowsHeader(Format) && !Header) Header = ProgramHeader(DescribeThisMachine());
    return Render(Format, Document, Header.value_or(TProgramHeader{}));
  });
  return Written ? 0 : 1;
}

// Declares the options and returns two actions, the check and the work, which are called after
// parsing. Nothing is read or measured here. The check also takes Command by reference, so Command
// must still exist when it runs.
TCommandActions DefineAccuracy(CLI::App& Command)
{
  // The parser writes into this object after the function has returned. The --shard callback and
  // both returned actions hold a copy of the pointer, which keeps it alive until the work is done.
  auto Options = std::make_shared<TAccuracyOptions>();
  Command.add_option("PRECISION", Options->PrecisionText,
                     PrecisionWordList() + ", in any case (all three when left out)");
  // CheckAccuracyOptions relies on this dependency when it looks the name up in a precision
  // without testing that there is one.
  Command
      .add_option("NAME", Options->Name, "One candidate, or a peer of the precision (std::complex<T>, SLEEF_u10, ...)")
      ->needs(Command.get_option("PRECISION"));
  AsCount(Command.add_option("--inputs", Options->Inputs,
                             "Inputs per set, 1 to " + std::to_string(MostAccuracyInputs) + " (default " +
                                 std::to_string(DefaultAccuracyInputs) + ")"),
          1, MostAccuracyInputs);
  Command
      .add_option("--seed", Options->Seed,
                  "Seed of the random inputs, 0 to 2^64 - 1 (default " + std::to_string(DefaultAccuracySeed) + ")")
      ->transform(DecimalNumber())
      ->type_name("S");
  std::vector<std::string> SetNames;
  for (TInputSet Set : EveryInputSet) SetNames.push_back(InputSetName(Set));
  SetNames.push_back("all");
  // IsMember replaces the typed word with the listed spelling, so DATA arrives as data. Each --set
  // takes a single word, so a precision typed after it is not taken for another set, and TakeAll
  // collects the words of repeated options.
  Command
      .add_option("--set", Options->SetNames,
                  "data, sweep, circle, hard or all, in any case (default all: the first three); given again, adds "
                  "its sets")
      ->transform(CLI::IsMember(SetNames, CLI::ignore_case).description(""))
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->type_name("SET");
  // The range starts at 1, so the member's initial 0 cannot be typed and is free to mean that no
  // number was given.
  AsCount(Command.add_option(
              "--jobs", Options->Jobs,
              "Threads, 1 to " + std::to_string(MostJobs) + " (default: the processors the process may use)"),
          1, MostJobs);
  // The slash splits the value into a pair: 2/8 sets Shard to 2 and Shards to 8. The range check
  // looks at each number alone, so 8/2 passes here and is refused by CheckAccuracyOptions.
  Command
      .add_option_function<std::pair<std::size_t, std::size_t>>(
          "--shard",
          [Options](const std::pair<std::size_t, std::size_t>& Part) {
            Options->Shard = Part.first;
            Options->Shards = Part.second;
          },
          "Measure only the K-th of N disjoint parts of the inputs, 1 <= K <= N <= " +
              std::to_string(MostAccuracyInputs) + ", and write a shard for --merge")
      ->delimiter('/')
      ->transform(DecimalNumber())
      ->check(CLI::Range(std::size_t{1}, MostAccuracyInputs).description(""))
      // Once: a second K/N would run into the first.
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw)
      ->type_name("K/N");
  // An option followed by one file or more.
  auto AddFilesOption = [&Command](const char* Name, std::vector<std::string>& Files, const char* Help) {
    // Files is bound by reference and filled during parsing, so it has to be a member of Options
    // and not a local of this function.
    Command.add_option(Name, Files, Help)->expected(1, -1)->type_name("FILE");
  };
  AddFilesOption("--merge", Options->MergeFiles,
                 "Combine shard files (CSV or JSON) into the table of the whole run, with --search shards of a "
                 "search; the shards say what was run, so it takes no precision, name or option of what to measure");
  Options->Output.Define(Command);
  Options->Output.DefineFormatShorthands(Command);
  Command.add_flag("--search", Options->Search,
                   "Search for each routine's worst input of each field instead of measuring the sets (see below); "
                   "each climb starts from inputs of its own, so it takes no --inputs");
  AsCount(Command.add_option(
              "--climbs", Options->Climbs,
              "Climbs of a search per routine and field (default " + std::to_string(DefaultSearchClimbs) + ")"),
          1, MostSearchClimbs);
  // Zero is allowed here, unlike for the other counts: each climb then ends at the input it
  // started from.
  AsCount(Command.add_option("--steps", Options->Steps,
                             "Steps of each climb: inputs tried (default " + std::to_string(DefaultSearchSteps) + ")"),
          0, MostSearchSteps);
  AddFilesOption("--from", Options->FromFiles,
                 "Start climbs of a search also from the worst inputs that these accuracy output files (CSV or JSON, "
                 "of a whole run or a shard, merged or not) record for each routine searched (see below)");
  // The upper limit also keeps the deadline in Search representable: a year is 31,536,000 seconds,
  // about 3.2e16 nanoseconds, while a signed 64-bit count reaches about 9.2e18.
  Command
      .add_option("--time-limit", Options->TimeLimit,
                  "Seconds a search may take at most, 0.001 to a year; the climbs not finished by then are left "
                  "out")
      ->check(RealNumber())
      ->check(CLI::Range(0.001, 365 * 86400.0).description(""))
      ->type_name("SECONDS");
  Command.add_flag("--stats", Options->Stats,
                   "After the table, the share of inputs per precision and set whose reference needed MPFR");
  // Apart from the number of starting inputs, which is inserted from its constant, this text is
  // written out by hand. A change to the sets, the output keys, the numbering of climbs or the
  // merge rules has to be repeated here. The last argument lists failures that come after the
  // options were accepted, those for which RunAccuracyCommand returns 1.
  SetCommandFooter(Command,
                   "Compares every candidate, and the peers of its precision (kind 'peer': the standard "
                   "library's std::polar + std::abs + std::arg on std::complex, and SLEEF's sincos, hypot "
                   "and atan2 in double and single), with the correctly rounded polar sum "
                   "(MPFR). Input sets: data (the benchmark's whole numbers 1 to 1000), sweep (the validation "
                   "sweep's powers of ten), circle (amplitudes 0.5 to 2, phases -pi to pi), and, only when "
                   "named, hard: each pair from one of four families, every field a few values of the "
                   "precision off its point: nearly equal amplitudes at nearly opposite phases (the sum "
                   "cancels to near zero, its phase ill-conditioned); phases at and next to multiples of "
                   "pi/2 from -2pi to 2pi; phases from 2^10 to near the largest value (the argument "
                   "reduction loses bits); amplitudes near the largest and the smallest normal value, "
                   "the other operand a few values away or subnormal.\n"
                   "Output: one row per precision, candidate and set: Inputs, AmpMax and AmpMean (errors of "
                   "the amplitude in ULPs of the precision), PhaseMax and PhaseMean (of the phase, in ULPs), "
                   "Cancel (inputs where |X+Y| is below 1e-3 of the larger amplitude, left out of max and "
                   "mean) and CancelMax (their largest error of either field), Faults (calls that trapped), "
                   "Field (amplitude or phase: whose error made the worst input the worst) and the worst input "
                   "XA XP YA YP, which 'vemrix-cli eval' reproduces with its errors. Rows whose figures are "
                   "all the same are shown once, the further routines' names each on a line below. Then a "
                   "ranking per precision, lower is better: the geometric mean over the sets of each set's "
                   "largest error of either field (none counted below 0.5 ULP), routines of the same figures "
                   "on every set sharing a place.\n"
                   "CSV and JSON: one record per precision, routine and set, with the keys precision, kind, "
                   "name, set, inputs, measured, amplitude_max_ulp, amplitude_mean_ulp, phase_max_ulp, "
                   "phase_mean_ulp, cancellations, cancellation_max_ulp, faults, worst_field, worst_xa, "
                   "worst_xp, worst_ya, worst_yp, seed and run_inputs (a shard adds amplitude_sum_ulp, "
                   "phase_sum_ulp, worst_index, shard and shards); JSON puts them as \"results\" beside "
                   "\"program\", \"version\", \"machine\" and \"warnings\", and, for a run that measured, "
                   "\"reference\": per precision and set the inputs, rounded_by_mpfr, used_mpfr and "
                   "used_whole_mpfr (how many references needed MPFR for the rounding, at all, and whole) and "
                   "mpfr_share (of used_mpfr).\n"
                   "Reference: the sum is computed in double-word arithmetic with a proven error bound and "
                   "taken from MPFR only when the bound does not decide a rounding or an error: an error "
                   "from the one field computed with MPFR alone where that decides it, else from the whole "
                   "MPFR sum; both give the same figures to the last bit. --stats shows how often MPFR was "
                   "needed: for the rounding, at all (a field alone counted), and whole.\n"
                   "Search (--search): for each routine and field, --climbs climbs, each from the worst of " +
                       std::to_string(SearchStartInputs) +
                       " random inputs of the sets in turn (climb C from the C-th set modulo their number), then "
                       "--steps steps that each move one of XA XP YA YP by 1 to 2^b values of the precision "
                       "(b random, up to the significand's bits) and keep the move when the error does not "
                       "shrink; cancellations and faults are left out as above. One record per routine and field: "
                       "the largest error found, the input as decimals that read back exactly and as the bits of "
                       "their encodings, the climb that found it and the 'vemrix-cli eval' command that "
                       "reproduces it. The same seed, climbs, steps and sets give the same findings on any number "
                       "of jobs; --time-limit leaves out the climbs not finished in time, and says so. --from FILE... "
                       "(the CSV or JSON of 'vemrix-cli accuracy', of a run or a shard, merged or not) adds, "
                       "before the random climbs, one climb per field from each worst input that the files' rows "
                       "record for the routine: each input once, the largest recorded error first, climb J from "
                       "the routine's J-th, as many climbs as the routine with the most inputs has, the random "
                       "climbs numbered after them. So each finding is at least as bad as every recorded input of "
                       "its routine is in its field, and the climbs from them go first under --time-limit. A file "
                       "that records no worst input of a routine searched (of another precision), names a "
                       "routine its precision does not have, or holds a malformed number is refused as a wrong "
                       "command line. --shard K/N does the K-th "
                       "part of the climbs; --search --merge takes the worst of such shards, each of which "
                       "records the inputs it started from. CSV and JSON keys: precision, kind, name, field, "
                       "error_ulp, xa, xp, ya, yp, xa_bits, xp_bits, ya_bits, yp_bits, climb, eval, seed, climbs, "
                       "steps, sets, climbs_done (and from_climbs, from_inputs and from_digest: the climbs from "
                       "recorded inputs, the routine's recorded inputs and their digest; shard, shards).",
                   "the reference computation failed, a shard could not be read or merged, or --out could not "
                   "be written");
  // The command is read, and checked, before its work: the work does not see it.
  return {[Options, &Command] { return CheckAccuracyOptions(*Options, Command); },
          [Options] { return RunAccuracyCommand(*Options); }};
}

}  // namespace

// The one definition here outside the unnamed namespace. The functions above already use it in
// their calls to the output helpers, so it relies on an earlier extern declaration from a header,
// which also gives this const object external linkage.
const TCliCommand AccuracyCommand = {
    "accuracy", "Measure each candidate's error in ULPs against the correctly rounded polar sum", DefineAccuracy};
