// vemrix-cli list: every candidate in registry order, extended list first: precision word,
// index, name, alignment digit.
#include <memory>
#include <span>

#include "candidates/CandidateRegistry.h"
#include "cli/CliCommands.h"
#include "cli/CommandOutput.h"

namespace {

// Appends one row per candidate of a single precision's list, in span order. The record keys have
// to match the Fields that DefineList sets up.
template <class TFunc>
void AddCandidates(TPrecision Precision, std::span<const TCandidate<TFunc>> Candidates, TTable& Results)
{
  // Restarts at 0 in each call, so it is the position within one precision's list: the first
  // double candidate is 0 however many extended rows precede it.
  int Index = 0;
  for (const TCandidate<TFunc>& Candidate : Candidates)
    Results.Records.push_back(
        {{"precision", PrecisionWord(Precision)},
         {"index", Index++},
         {"name", Candidate.Name},
         {"alignment_digit", std::string(1, AlignmentDigit(reinterpret_cast<const void*>(Candidate.Func)))}});
}

TCommandActions DefineList(CLI::App& Command)
{
  // Shared, because the run action below captures it and is called after this function has
  // returned.
  auto Output = std::make_shared<TOutputOptions>();
  Output->Define(Command);
  SetCommandFooter(
      Command,
      "Output: one row per candidate, the extended list first, then double, then single: precision, index in "
      "its list, name, alignment digit (the entry address modulo 16, one hexadecimal digit). CSV and JSON name "
      "these fields precision, index, name, alignment_digit.",
      "--out could not be written");
  // The first action stays empty; the second returns the exit code, 1 if the output check or the
  // writing fails.
  return {{}, [Output] {
            if (!CheckOutputPlaces(ListCommand, *Output)) return 1;
            TTable Results;
            Results.Fields = {
                {"precision", "Precision"}, {"index", "Index"}, {"name", "Name"}, {"alignment_digit", "Digit"}};
            // The visitor turns the run-time Precision into P, whose call is a constant expression
            // and can therefore be a template argument of Candidates.
            for (TPrecision Precision : AllPrecisions)
              VisitPrecision(Precision, [&](auto P) { AddCandidates(Precision, Candidates<P()>(), Results); });
            return WriteResults(ListCommand, *Output,
                                {.Title = "Vemrix candidates in registry order", .Tables = {Results}})
                       ? 0
                       : 1;
          }};
}

}  // namespace

const TCliCommand ListCommand = {"list", "Print every candidate with its alignment digit", DefineList};
