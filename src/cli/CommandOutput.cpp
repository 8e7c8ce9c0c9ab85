/*
 * Decides where a command's output goes and in which format, and writes it there. A command binds
 * --format and --out through Define, asks CheckOutputPlaces before its work and ends in
 * WriteResults or WriteRendered, which walk the list from Destinations. A place that cannot be
 * written is named on standard error and turns the result false, while the remaining places still
 * get their text. The command line lives in one static shared by RememberCommandLineForOutput and
 * RunContext, so it has to be remembered before ProgramHeader is called if the header is to show
 * it.
 */
#include "cli/CommandOutput.h"

#include <fmt/chrono.h>

#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <map>

#include "platform/Files.h"
#include "platform/MachineLoad.h"
#include "platform/OperatingSystem.h"
#include "platform/ProcessorAffinity.h"
#include "platform/StandardOutput.h"
#include "sysinfo/CpuDescription.h"
#include "sysinfo/ReportFileNames.h"
#include "sysinfo/SystemInfoUnit.h"

namespace {

constexpr const char* ProgramName = "vemrix-cli";
constexpr const char* StandardOutputName = "-";

// One object for the writer and the reader, built on first use; until it is set, the context shows
// the program's name alone.
TCliArguments& RememberedCommandLine()
{
  static TCliArguments CommandLine;
  return CommandLine;
}

// What a reader of the results needs to judge them beside the machine, as Google Benchmark's
// context block gives it: when, where, how the program was built, and how busy the machine was.
TRecord RunContext()
{
  // main drops argv[0], so the fixed name takes its place at the front, whatever path the program
  // was started by.
  TRecord CommandLine = TRecord::array({ProgramName});
  for (const std::string& Argument : RememberedCommandLine()) CommandLine.push_back(Argument);
  TRecord Processors = TRecord::array();
  // A failure here costs one field: null, which a reader can tell from an empty list, and the rest
  // of the context is still given.
  try {
    Processors = AllowedProcessors();
  } catch (const std::exception&) {
    Processors = nullptr;
  }
  const std::optional<double> Load = ReadLoadAverage();
  // The time is taken in UTC, as the literal Z states. Dividing by 1e6 turns hertz into megahertz:
  // 3.5e9 becomes 3500.
  return {
      {"date", fmt::format("{:%FT%TZ}", fmt::gmtime(std::time(nullptr)))},
      {"host_name", HostName()},
      {"command_line", CommandLine},
      {"build_type", VEMRIX_BUILD_TYPE},
      {"compiler", GetCompilerName()},
      {"mhz_per_cpu", MeasureCpuClock() / 1e6},
      {"load_average", Load ? TRecord(*Load) : TRecord()},
      {"allowed_processors", Processors},
  };
}

// Standard output's text is written at once and flushed, so that a failure is known here.
bool WriteStandardOutput(const TCliCommand& Command, const std::string& Text)
{
  std::fwrite(Text.data(), 1, Text.size(), stdout);
  if (FlushStandardOutput()) return true;
  std::fprintf(stderr, "%s %s: cannot write standard output\n", ProgramName, Command.Name);
  return false;
}

}  // namespace

bool SameFile(const std::string& A, const std::string& B)
{
  // A file that does not exist yet is the same only as its own name.
  std::error_code Error, OtherError;
  if (std::filesystem::equivalent(A, B, Error)) return true;
  // Reached when the disk cannot confirm one file, for instance because the output is not there
  // yet. Links and dots are resolved as far as the path exists, so sub/../a.txt and a.txt match
  // where sub is a plain directory. Each call has its own error code, since a success in the
  // second would clear a failure of the first.
  const std::filesystem::path First = std::filesystem::weakly_canonical(A, Error);
  const std::filesystem::path Second = std::filesystem::weakly_canonical(B, OtherError);
  return !Error && !OtherError && First == Second;
}

TMachineDescription DescribeThisMachine() { return {GetCpuFileTag(), GetCpuDescription(), GetOsDescription()}; }

void RememberCommandLineForOutput(const TCliArguments& CommandLine) { RememberedCommandLine() = CommandLine; }

// The context is gathered at the call, so its date is that of the header, not of the program's
// start.
TProgramHeader ProgramHeader(const TMachineDescription& Machine)
{
  return {ProgramName, GetProgramVersion(), Machine, RunContext()};
}

std::vector<TOutputOptions::TDestination> TOutputOptions::Destinations() const
{
  const TOutputFormat Given = Format.value_or(TOutputFormat::Table);
  std::vector<TDestination> Places;
  bool ToStandardOutput = false;
  for (const std::string& Path : OutFiles) {
    if (Path == StandardOutputName) {
      // Once is enough: the same text twice would only repeat.
      if (!ToStandardOutput) Places.push_back({Path, Given});
      ToStandardOutput = true;
    } else {
      Places.push_back({Path, OutputFormatOfPath(Path).value_or(Given)});
    }
  }
  // Standard output comes first unless "-" placed it. No --out with --format csv gives csv there;
  // --out r.json --format csv gives the table there and JSON in the file.
  if (!ToStandardOutput)
    Places.insert(Places.begin(), {StandardOutputName, OutFiles.empty() ? Given : TOutputFormat::Table});
  return Places;
}

void TOutputOptions::Define(CLI::App& Command)
{
  TNamedValues<TOutputFormat> Formats;
  // The dereference relies on OutputFormatNamed knowing each name that OutputFormatNames lists.
  for (const std::string& Name : OutputFormatNames()) Formats.emplace_back(Name, *OutputFormatNamed(Name));
  // Options live as long as their command. Taken as soon as it is read, so that of --format and
  // its shorthands the last one given counts.
  AddNamedOption<TOutputFormat>(
      Command, "--format", Formats, [this](TOutputFormat Named) { Format = Named; },
      "table (to read; the default), markdown, csv, json or html (any case): of standard output, and of "
      "each --out whose extension names no format")
      ->trigger_on_parse()
      ->option_text("FORMAT");
  Command
      .add_option("--out", OutFiles,
                  "Write the output to FILE too, replaced whole, in the format its extension names (.md, .csv, "
                  ".json, .html), else in --format's; may be given more than once; '-' is standard output, which "
                  "otherwise shows the table")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->check(CLI::Validator(
          [](const std::string& Path) { return Path.empty() ? std::string("an empty file name") : std::string(); }, ""))
      ->option_text("FILE");
}

void TOutputOptions::DefineFormatShorthands(CLI::App& Command)
{
  // These write the same Format field while the line is being read, so --csv --format json ends as
  // json.
  const TNamedValues<TOutputFormat> Shorthands = {{"csv", TOutputFormat::Csv}, {"json", TOutputFormat::Json}};
  for (const auto& [Name, Named] : Shorthands)
    Command
        .add_flag_callback(
            "--" + Name, [this, Shorthand = Named] { Format = Shorthand; }, "Short for --format " + Name)
        ->trigger_on_parse();
}

TArgumentsError TOutputOptions::CheckNoInputReplaced(const std::vector<std::string>& InputFiles) const
{
  for (const std::string& Path : OutFiles)
    for (const std::string& Input : InputFiles)
      if (Path != StandardOutputName && SameFile(Path, Input))
        return "--out " + Path + " would replace the input file " + Input;
  return std::nullopt;
}

bool CheckOutputPlaces(const TCliCommand& Command, const TOutputOptions& Options)
{
  // Goes through OutFiles, not Destinations, and stops at the first place that fails.
  for (const std::string& Path : Options.OutFiles) {
    if (Path == StandardOutputName) continue;
    try {
      CheckOutputFileCanBeWritten(Path);
    } catch (const std::exception& Error) {
      std::fprintf(stderr, "%s %s: %s\n", ProgramName, Command.Name, Error.what());
      return false;
    }
  }
  return true;
}

void PrintWarnings(const TCliCommand& Command, const std::vector<std::string>& Warnings)
{
  for (const std::string& Warning : Warnings)
    std::fprintf(stderr, "%s %s: warning: %s\n", ProgramName, Command.Name, Warning.c_str());
}

bool WriteRendered(const TCliCommand& Command, const TOutputOptions& Options,
                   const std::function<std::string(TOutputFormat)>& Render)
{
  // Texts by format, so two JSON files cost one call of Render and receive identical text.
  std::map<TOutputFormat, std::string> Texts;
  bool Written = true;
  for (const TOutputOptions::TDestination& Place : Options.Destinations()) {
    auto Text = Texts.find(Place.Format);
    if (Text == Texts.end()) Text = Texts.emplace(Place.Format, Render(Place.Format)).first;
    if (Place.Path == StandardOutputName) {
      // The &= keeps an earlier failure: a later success cannot turn the result back to true.
      Written &= WriteStandardOutput(Command, Text->second);
      continue;
    }
    try {
      // A run that breaks off leaves the file that was there, never half of a new one.
      WriteOutputFile(Place.Path, Text->second);
    } catch (const std::exception& Error) {
      std::fprintf(stderr, "%s %s: %s\n", ProgramName, Command.Name, Error.what());
      Written = false;
    }
  }
  return Written;
}

bool WriteResults(const TCliCommand& Command, const TOutputOptions& Options, const TOutputDocument& Document,
                  const std::function<TMachineDescription()>& Machine)
{
  std::optional<TProgramHeader> Header;
  return WriteRendered(Command, Options, [&](TOutputFormat Format) {
    // Made at the first format that shows a header and kept, so Machine is called at most once and
    // the forms share one date. Without such a format an empty header is passed.
    if (FormatShowsHeader(Format) && !Header) Header = ProgramHeader(Machine());
    return Render(Format, Document, Header.value_or(TProgramHeader{}));
  });
}
