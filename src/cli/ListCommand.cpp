// vemrix-cli list: every candidate in registry order, extended list first, one line each:
// precision word, index, name, alignment digit, separated by tabs.
#include <cstdio>
#include <span>

#include "candidates/CandidateRegistry.h"
#include "cli/CliCommands.h"

namespace {

template <class TFunc>
void PrintCandidates(TPrecision Precision, std::span<const TCandidate<TFunc>> Candidates)
{
  int Index = 0;
  for (const TCandidate<TFunc>& Candidate : Candidates)
    std::printf("%s\t%d\t%s\t%c\n", PrecisionWord(Precision), Index++, Candidate.Name,
                AlignmentDigit(reinterpret_cast<const void*>(Candidate.Func)));
}

TCommandActions DefineList(CLI::App& Command)
{
  SetCommandFooter(Command,
                   "Output: one line per candidate, the extended list first, then double, then single, with "
                   "tab-separated fields: precision, index in its list, name, alignment digit (the entry "
                   "address modulo 16, one hexadecimal digit).",
                   "");
  return {{}, [] {
            for (TPrecision Precision : AllPrecisions)
              VisitPrecision(Precision, [](auto P) { PrintCandidates(P(), Candidates<P()>()); });
            return 0;
          }};
}

}  // namespace

const TCliCommand ListCommand = {"list", "Print every candidate with its alignment digit", DefineList};
