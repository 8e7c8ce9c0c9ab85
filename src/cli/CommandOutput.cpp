#include "cli/CommandOutput.h"

#include <cstdio>
#include <exception>

#include "cli/CliCommands.h"
#include "platform/Files.h"
#include "sysinfo/CpuDescription.h"
#include "sysinfo/ReportFileNames.h"
#include "sysinfo/SystemInfoUnit.h"

namespace {

constexpr const char* ProgramName = "vemrix-cli";

}  // namespace

TMachineDescription DescribeThisMachine() { return {GetCpuFileTag(), GetCpuDescription(), GetOsDescription()}; }

void TOutputOptions::Define(CLI::App& Command)
{
  // Options live as long as their command; the word has been checked when this runs.
  Command
      .add_option_function<std::string>(
          "--format", [this](const std::string& Word) { Format = *OutputFormatNamed(Word); },
          "table (to read; the default), markdown, csv, json or html")
      ->transform(CLI::IsMember(OutputFormatNames(), CLI::ignore_case).description(""))
      ->option_text("FORMAT");
  Command.add_option("--out", OutFile, "Write the output to FILE (replaced whole) instead of standard output")
      ->option_text("FILE");
}

void PrintWarnings(const TCliCommand& Command, const std::vector<std::string>& Warnings)
{
  for (const std::string& Warning : Warnings)
    std::fprintf(stderr, "%s %s: warning: %s\n", ProgramName, Command.Name, Warning.c_str());
}

bool WriteResults(const TCliCommand& Command, const TOutputOptions& Options, const TOutputDocument& Document,
                  const std::function<TMachineDescription()>& Machine)
{
  TProgramHeader Header = {ProgramName, GetProgramVersion()};
  if (FormatShowsHeader(Options.Format)) Header.Machine = Machine();
  return WriteOutput(Command, Options, Render(Options.Format, Document, Header));
}

bool WriteOutput(const TCliCommand& Command, const TOutputOptions& Options, const std::string& Text)
{
  if (Options.OutFile.empty()) {
    std::fputs(Text.c_str(), stdout);
    return true;
  }
  try {
    // A run that breaks off leaves the file that was there, never half of a new one.
    ReplaceFile(Options.OutFile, Text);
    return true;
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "%s %s: %s\n", ProgramName, Command.Name, Error.what());
    return false;
  }
}
