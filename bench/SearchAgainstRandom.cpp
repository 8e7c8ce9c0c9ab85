// Whether vemrix-cli accuracy --search finds worse inputs than random draws do: for every
// candidate and peer of each precision, the worst error of each field over a million random
// inputs of each of the three sets, against the worst the search finds with its default plan
// (the same seed), and the seconds each took. A program to run by hand, not a test: a few
// minutes on a free machine. Usage: search_against_random [jobs] [random inputs per set]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "accuracy/AccuracySubjects.h"
#include "accuracy/SearchReport.h"
#include "accuracy/WorstCaseSearch.h"
#include "sysinfo/ProgramStart.h"

namespace {

double SecondsSince(std::chrono::steady_clock::time_point Start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// One line per routine and field: the random worst, the search's worst, and which is larger.
template <class P>
void Compare(unsigned Jobs, std::size_t RandomInputs, int& Beaten, int& Lines)
{
  const std::vector<TAccuracySubject<P>> Subjects = AccuracySubjects<P>();
  auto Start = std::chrono::steady_clock::now();
  const std::vector<TAccuracyRow> Rows =
      RunAccuracy<P>(Subjects, AllInputSets, TAccuracyRange{DefaultAccuracySeed, 0, RandomInputs}, Jobs);
  const double RandomSeconds = SecondsSince(Start);
  Start = std::chrono::steady_clock::now();
  const std::vector<TSearchFinding> Findings = SearchWorstInputs<P>(Subjects, AllInputSets, TSearchPlan{}, Jobs);
  const double SearchSeconds = SecondsSince(Start);
  std::printf("%s: %zu random inputs per set in %.1f s, the search (%zu climbs of %zu steps) in %.1f s, %u jobs\n",
              PrecisionWord(PrecisionOf<P>), RandomInputs, RandomSeconds, DefaultSearchClimbs, DefaultSearchSteps,
              SearchSeconds, Jobs);
  for (std::size_t S = 0; S < Subjects.size(); ++S)
    for (std::size_t F = 0; F < 2; ++F) {
      // The row of each set; the worst over the sets.
      double RandomWorst = 0;
      for (std::size_t I = 0; I < std::size(AllInputSets); ++I) {
        const TAccuracyRow& Row = Rows[S * std::size(AllInputSets) + I];
        RandomWorst = std::max(RandomWorst, F == 0 ? Row.AmplitudeMax : Row.PhaseMax);
      }
      const TSearchFinding& Finding = Findings[2 * S + F];
      const bool Worse = Finding.Found && Finding.Error > RandomWorst;
      Beaten += Worse;
      ++Lines;
      std::printf("| %s | %s | %s | %.4g | %.4g | %s |\n", PrecisionWord(PrecisionOf<P>), Subjects[S].Name,
                  F == 0 ? "amplitude" : "phase", RandomWorst, Finding.Error, Worse ? "search" : "random");
    }
}

}  // namespace

int main(int argc, char** argv)
{
  StartProgram();
  const unsigned Jobs = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 4;
  const std::size_t RandomInputs = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1'000'000;
  if (Jobs == 0 || RandomInputs == 0) {
    std::fprintf(stderr, "usage: search_against_random [jobs] [random inputs per set]\n");
    return 2;
  }
  int Beaten = 0, Lines = 0;
  std::printf(
      "| Precision | Routine | Field | worst of random (ULP) | worst found by search (ULP) | larger |\n"
      "|---|---|---|---|---|---|\n");
  Compare<long double>(Jobs, RandomInputs, Beaten, Lines);
  Compare<double>(Jobs, RandomInputs, Beaten, Lines);
  Compare<float>(Jobs, RandomInputs, Beaten, Lines);
  std::printf("The search found the worse input for %d of %d routines and fields.\n", Beaten, Lines);
  return 0;
}
