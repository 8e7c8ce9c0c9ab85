// Where the commands' output goes: the --format and --out options, the program header of the
// JSON and HTML forms, and the writing. The forms themselves are made in output/.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/OptionValues.h"
#include "output/OutputFormats.h"

// This machine; the processor description measures the clock on its first call.
TMachineDescription DescribeThisMachine();

// The --format and --out options every command that reports results takes. Without --out the
// output goes to standard output in --format (the table when not given). Each --out FILE gets
// the format its extension names, else --format's; "-" is standard output, which otherwise
// shows the table.
struct TOutputOptions {
  std::optional<TOutputFormat> Format;
  std::vector<std::string> OutFiles;

  struct TDestination {
    std::string Path;  // "-": standard output
    TOutputFormat Format;
  };
  std::vector<TDestination> Destinations() const;

  void Define(CLI::App& Command);
  // --csv and --json, the same as --format csv and --format json, for the scripts that use them.
  void DefineFormatShorthands(CLI::App& Command);
  // Refuses an --out that names one of the command's input files (the same file under any
  // name), which the output would replace.
  TArgumentsError CheckNoInputReplaced(const std::vector<std::string>& InputFiles) const;
};

// The same file under two names (links, relative paths), or the same name.
bool SameFile(const std::string& A, const std::string& B);

// Whether every --out place can be written, asked before the work starts; false, after saying
// why on standard error, when one cannot.
bool CheckOutputPlaces(const TCliCommand& Command, const TOutputOptions& Options);

// Each warning on standard error at once, so that a user sees it before a long run.
void PrintWarnings(const TCliCommand& Command, const std::vector<std::string>& Warnings);

// The output in each destination's form, made by Render; a place that cannot be written is
// named on standard error and the others are still written. False when one could not.
bool WriteRendered(const TCliCommand& Command, const TOutputOptions& Options,
                   const std::function<std::string(TOutputFormat)>& Render);

// The document in each destination's form; the forms with a program header describe Machine,
// which is only asked for them.
bool WriteResults(const TCliCommand& Command, const TOutputOptions& Options, const TOutputDocument& Document,
                  const std::function<TMachineDescription()>& Machine = DescribeThisMachine);

// The wrapper of the JSON and HTML forms: program, version, Machine and the run's context,
// whose command line is the one remembered here by RunCli.
TProgramHeader ProgramHeader(const TMachineDescription& Machine);
void RememberCommandLineForOutput(const TCliArguments& CommandLine);
