// vemrix-cli list: every candidate in registry order, extended list first, one line each:
// precision word, index, name, alignment digit, separated by tabs.
#include <cstdio>
#include <span>

#include "cli/CliCommands.h"
#include "candidates/CandidateRegistry.h"

namespace {

template <class TFunc>
void PrintCandidates(TPrecision Precision, std::span<const TCandidate<TFunc>> Candidates)
{
  int Index = 0;
  for (const TCandidate<TFunc>& Candidate : Candidates)
    std::printf("%s\t%d\t%s\t%c\n", PrecisionWord(Precision), Index++, Candidate.Name,
                AlignmentDigit(reinterpret_cast<const void*>(Candidate.Func)));
}

struct TListOptions {};

TArgumentsError ParseListArguments(const TCliArguments& Arguments, TListOptions&)
{
  if (!Arguments.empty()) return "unexpected argument '" + Arguments[0] + "'";
  return std::nullopt;
}

int RunList(const TCliArguments& Arguments)
{
  TListOptions Options;
  if (const TArgumentsError Error = ParseListArguments(Arguments, Options)) return CliUsageError(ListCommand, *Error);
  PrintCandidates(TPrecision::Extended, ExtendedCandidates());
  PrintCandidates(TPrecision::Double, DoubleCandidates());
  PrintCandidates(TPrecision::Single, SingleCandidates());
  return 0;
}

}  // namespace

const TCliCommand ListCommand = {"list", "vemrix-cli list", RunList,
                                 CheckArgumentsWith<TListOptions, ParseListArguments>};
