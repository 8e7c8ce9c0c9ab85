// The input sets of the accuracy report, drawn reproducibly from a seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "candidates/CandidateRegistry.h"

enum class TInputSet {
  // The benchmark's values: whole numbers 1 to 1000 in every field, X and Y independent.
  Data,
  // The validation sweep's values: powers of ten from 1e-25 (single: 1e-19) to 1e18.
  Sweep,
  // Amplitudes 0.5 to 2 and phases -π to π.
  Circle,
};

inline constexpr TInputSet AllInputSets[] = {TInputSet::Data, TInputSet::Sweep, TInputSet::Circle};

// "data", "sweep", "circle".
const char* InputSetName(TInputSet Set);

template <class P>
struct TInputPair {
  TPolarOf<P> X;
  TPolarOf<P> Y;
};

// Count input pairs of the set, every field a value of P. The same seed gives the same
// pairs on every machine and library (the engine is std::mt19937_64, the mapping to values
// our own), and each set and precision has its own stream, so a longer list begins with a
// shorter one and selecting fewer sets or precisions changes none of the pairs.
template <class P>
std::vector<TInputPair<P>> GenerateInputs(TInputSet Set, std::size_t Count, std::uint64_t Seed);
