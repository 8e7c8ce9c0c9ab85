// vemrix-cli sysinfo: what the program knows about the machine, one labelled line each: the
// identified processor, the benchmark target, the report file names and the system texts.
// With --cpuid-dump a recorded dump stands in for this machine's processor (the clock is
// still measured here).
#include <cinttypes>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/CommandOutput.h"
#include "sysinfo/CpuDescription.h"
#include "sysinfo/CpuidDump.h"
#include "sysinfo/QuorvaneCPUID.h"
#include "sysinfo/ReportFileNames.h"
#include "sysinfo/SystemInfoUnit.h"

namespace {

using TLabelledLines = std::vector<std::pair<std::string, std::string>>;

// Builds the lines in output order. Processor, Info and Target must describe the same machine,
// since the texts draw on all three. The labels are also lookup keys: MachineOf finds three of the
// values by them, so a label renamed here must be renamed there.
TLabelledLines SystemLines(TProcessorProbe& Processor, const TProcessorInfo& Info, TBenchTarget Target)
{
  // Needs 11 characters: "0x", eight digits and the terminator. A signature of 0x306C3 is padded
  // to "0x000306C3".
  char Signature[16];
  std::snprintf(Signature, sizeof Signature, "0x%08" PRIX32, Info.Signature);
  const std::string Tag = GetCpuFileTag(Target, Info);
  const TReportFileNames Files = GetReportFileNames(Tag);
  return {
      {"Vendor", std::string(VendorNames[Info.Vendor]) + " (" + std::to_string(Info.Vendor) + ")"},
      {"Signature", Signature},
      {"Family", std::to_string(Info.Family)},
      {"Model", std::to_string(Info.Model)},
      {"BaseModel", std::to_string(Info.BaseModel)},
      {"L1CodeCacheSize", std::to_string(Info.L1CodeCacheSize)},
      {"L1DataCacheSize", std::to_string(Info.L1DataCacheSize)},
      {"L2CacheSize", std::to_string(Info.L2CacheSize)},
      {"L3CacheSize", std::to_string(Info.L3CacheSize)},
      {"Features", FeatureMemberNames(Info.Features)},
      {"BenchTarget", std::string(BenchTargetNames[Target]) + " (" + std::to_string(Target) + ")"},
      {"CpuFileTag", Tag},
      {"ValidationFileName", Files.Validation},
      {"BenchmarkFileName", Files.Benchmark},
      {"ResultsFileName", Files.Results},
      {"GetVendorFeatureText", GetVendorFeatureText(Info)},
      {"GetCompilerName", GetCompilerName()},
      {"GetCompilerSettings", GetCompilerSettings()},
      {"GetProgramVersion", GetProgramVersion()},
      {"GetOsDescription", GetOsDescription()},
      {"GetCpuDescription", GetCpuDescription(Processor)},
  };
}

// DumpFile stays empty unless --cpuid-dump is given, and that is what selects the live processor
// in RunSysinfo.
struct TSysinfoOptions {
  std::optional<std::string> DumpFile;
  TOutputOptions Output;
};

// The machine as the lines describe it, so that JSON's "machine" is the dump's when one is read.
TMachineDescription MachineOf(const TLabelledLines& Lines)
{
  // A label that is not found gives an empty string rather than an error, so a mismatch with
  // SystemLines would go unnoticed.
  const auto Text = [&](const std::string& Label) {
    for (const auto& [Own, Value] : Lines)
      if (Own == Label) return Value;
    return std::string();
  };
  return {Text("CpuFileTag"), Text("GetCpuDescription"), Text("GetOsDescription")};
}

// Returns 0 on success, 2 when the dump argument is at fault (it clashes with the output or cannot
// be read), and 1 when the output or the description of the machine fails.
int RunSysinfo(const TSysinfoOptions& Options)
{
  const std::optional<std::string>& DumpFile = Options.DumpFile;
  // Comes ahead of the general output check so that a clash between the dump and an output file is
  // reported as an argument error, with code 2.
  if (DumpFile)
    if (TArgumentsError Replaced = Options.Output.CheckNoInputReplaced({*DumpFile})) {
      std::fprintf(stderr, "vemrix-cli sysinfo: %s\n", Replaced->c_str());
      return 2;
    }
  if (!CheckOutputPlaces(SysinfoCommand, Options.Output)) return 1;

  // Declared outside the try blocks because Processor below may refer to the dump inside it, which
  // therefore has to live until the results are written.
  std::optional<TCpuidDump> Dump;
  if (DumpFile) {
    // Has its own handler because an unreadable dump gives 2, whereas the general handler further
    // down gives 1.
    try {
      Dump = TCpuidDump::Load(*DumpFile);
    } catch (const TCpuidDumpError& Error) {
      std::fprintf(stderr, "vemrix-cli sysinfo: %s\n", Error.what());
      return 2;
    }
  }

  try {
    // The three choices all hang on Dump and must stay in step, or the lines would mix the dump's
    // processor with this machine's. Without a dump the program's existing ProcessorInfo and
    // BenchTarget are used; with one, both are worked out again from the dump.
    TProcessorProbe& Processor = Dump ? *Dump : LiveProcessor();
    const TProcessorInfo Info = Dump ? IdentifyProcessor(*Dump) : ProcessorInfo;
    const TBenchTarget Target = Dump ? ChooseBenchTarget(Info) : BenchTarget;
    // Built once and used for both the table and the machine description, so the processor text
    // with its measured clock is the same in both.
    const TLabelledLines Lines = SystemLines(Processor, Info, Target);
    TTable Results;
    Results.Fields = {{"label", "Label"}, {"value", "Value"}};
    Results.Layout = TTableLayout::Labelled;
    // Turns each pair into a record with the two fields declared above, keeping the order of
    // SystemLines.
    for (const auto& [Label, Text] : Lines) Results.Records.push_back({{"label", Label}, {"value", Text}});
    // The callback captures Lines by reference, so it may be called during WriteResults but must
    // not be kept beyond it.
    return WriteResults(SysinfoCommand, Options.Output, {.Title = "System description", .Tables = {Results}},
                        [&] { return MachineOf(Lines); })
               ? 0
               : 1;
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "vemrix-cli sysinfo: %s\n", Error.what());
    return 1;
  }
}

TCommandActions DefineSysinfo(CLI::App& Command)
{
  // CLI11 writes the parsed dump path into this object after the function has returned, and the
  // run action reads it later. Shared ownership by that action keeps it alive in between.
  auto Options = std::make_shared<TSysinfoOptions>();
  Command
      .add_option("--cpuid-dump", Options->DumpFile,
                  "A recorded CPUID dump (as tests/sysinfo/dumps/ holds) that stands in for this "
                  "machine's processor; the clock is still measured here")
      ->type_name("FILE");
  Options->Output.Define(Command);
  SetCommandFooter(
      Command,
      "Output: one 'Label: text' line each: the identified processor (vendor, signature, family, "
      "model, cache sizes in KB, features), the benchmark target, the report file tag and names, "
      "and the texts the report headers use (compiler, build settings, program version, "
      "operating system, processor description with its measured clock in MHz). CSV and JSON hold one "
      "record per line with the fields label and value.",
      "the machine could not be described, or --out could not be written; a dump that cannot be read gives 2");
  // There is no separate check action; RunSysinfo tests the dump argument itself.
  return {{}, [Options] { return RunSysinfo(*Options); }};
}

}  // namespace

// The functions above use this object before its definition, so an included header has to declare
// it; being const, it also needs that extern declaration to be visible to other source files.
const TCliCommand SysinfoCommand = {"sysinfo", "Print what the program knows about the machine", DefineSysinfo};
