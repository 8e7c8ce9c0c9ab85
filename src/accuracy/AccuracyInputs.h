// The input sets of the accuracy report, drawn reproducibly from a seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "candidates/CandidateRegistry.h"

enum class TInputSet {
  // The benchmark's values: whole numbers 1 to 1000 in every field, X and Y independent.
  Data,
  // The validation sweep's values: powers of ten from 1e-25 (single: 1e-19) to 1e18.
  Sweep,
  // Amplitudes 0.5 to 2 and phases -π to π.
  Circle,
  // What makes the polar sum hard, one family per pair, each field stepped a few values of P
  // off its point: nearly equal amplitudes at nearly opposite phases (cancellation, the sum
  // near zero and its phase ill-conditioned); phases at and next to multiples of π/2 (-2π to
  // 2π); phases from 2^10 to near the largest value, where the reduction loses bits; and
  // amplitudes near the largest and smallest values of the precision, subnormals included.
  Hard,
};

// The sets a run measures unless told otherwise ("all"); hard only when named.
inline constexpr TInputSet AllInputSets[] = {TInputSet::Data, TInputSet::Sweep, TInputSet::Circle};
inline constexpr TInputSet EveryInputSet[] = {TInputSet::Data, TInputSet::Sweep, TInputSet::Circle, TInputSet::Hard};

// "data", "sweep", "circle", "hard".
const char* InputSetName(TInputSet Set);
// The set of one of those names; nothing for any other text.
std::optional<TInputSet> InputSetOfName(std::string_view Name);

template <class P>
struct TInputPair {
  TPolarOf<P> X;
  TPolarOf<P> Y;
};

// Input pairs First to First + Count - 1 of the set, every field a value of P. Each pair is a
// function of the seed, the set, the precision and its own index alone (the generator and the
// mapping to values are our own, the same on every machine and library), so a longer list
// begins with a shorter one, any part of a list can be drawn without the pairs before it, and
// selecting fewer sets or precisions changes none of the pairs.
template <class P>
std::vector<TInputPair<P>> GenerateInputs(TInputSet Set, std::size_t First, std::size_t Count, std::uint64_t Seed);

// The first Count pairs.
template <class P>
std::vector<TInputPair<P>> GenerateInputs(TInputSet Set, std::size_t Count, std::uint64_t Seed)
{
  return GenerateInputs<P>(Set, 0, Count, Seed);
}
