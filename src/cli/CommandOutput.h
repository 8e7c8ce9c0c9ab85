// Where the commands' output goes: the --format and --out options, the program header of the
// JSON and HTML forms, and the writing. The forms themselves are made in output/.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <vector>

#include "output/OutputFormats.h"

struct TCliCommand;

// This machine; the processor description measures the clock on its first call.
TMachineDescription DescribeThisMachine();

// The --format and --out options every command that reports results takes.
struct TOutputOptions {
  TOutputFormat Format = TOutputFormat::Table;
  std::string OutFile;  // empty: standard output

  void Define(CLI::App& Command);
};

// Each warning on standard error at once, so that a user sees it before a long run.
void PrintWarnings(const TCliCommand& Command, const std::vector<std::string>& Warnings);

// Text already in the chosen form to the chosen place. False, after saying why on standard
// error, when the file could not be written.
bool WriteOutput(const TCliCommand& Command, const TOutputOptions& Options, const std::string& Text);

// The document in the chosen form to the chosen place; the forms with a program header describe
// Machine, which is only read for them. False, after saying why on standard error, when the
// file could not be written.
bool WriteResults(const TCliCommand& Command, const TOutputOptions& Options, const TOutputDocument& Document,
                  const std::function<TMachineDescription()>& Machine = DescribeThisMachine);
