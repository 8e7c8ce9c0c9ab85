// The straight-line x87 candidates' sequences inlined into a loop over the records
// (InlineSequences.S): the same work as the candidate, without the call and without the copy
// of the result. The fastest candidate's one is the true floor of its precision.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "benchmark/TimingKernel.h"
#include "candidates/CandidateRegistry.h"

// Count records of X, Y and Z from these addresses on, at the precision's record stride.
using TRecordPass = void (*)(const std::byte* X, const std::byte* Y, std::byte* Z, int Count);

struct TInlineSequence {
  const char* Candidate;  // whose sequence it is, as the registry names it
  TRecordPass Pass;
};

// The precision's candidates whose sequences are inlined; the others call subroutines or are
// compiled from C++, so they have no sequence of their own to inline.
template <class P>
std::span<const TInlineSequence> InlineSequences();

// The candidate of the precision with that name; nullptr when there is none.
template <class P>
TVemrixFuncOf<P> CandidateNamed(const char* Name);

// The first record of the data set into which the sequence writes, field for field and bit for
// bit, anything else than its candidate does when the timing kernel calls it; none when all
// agree. Raises std::invalid_argument when the precision has no candidate of that name.
template <class P>
std::optional<int> FirstDisagreement(const TInlineSequence& Sequence, int DataSet);
