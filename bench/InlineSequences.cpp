/*
 * Ties the assembly passes to the candidates by name and checks that both write the same results.
 * The candidate list is included four times under changing macros: once to declare the passes,
 * then once per precision to build a table of names and passes. InlineSequences hands out a
 * precision's table; FirstDisagreement takes an entry of it, finds the candidate of the same name
 * in the registry, runs both on the same operands and compares the bytes.
 */
#include "InlineSequences.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

// The passes of InlineSequences.S: one for each sequence candidate of CandidateList.h in each
// of its precisions.
#define VEMRIX_CANDIDATE(Name, In)
#define VEMRIX_INLINE_PASS(Name, In, Suffix) \
  VEMRIX_IN(In, Suffix,                      \
            void VEMRIX_WITH_SUFFIX(InlinePass_##Name, Suffix)(const std::byte*, const std::byte*, std::byte*, int);)
// Expanded inside extern "C", so that the declared names match the assembly's unmangled labels.
#define VEMRIX_SEQUENCE_CANDIDATE(Name, In, Sequence) \
  VEMRIX_INLINE_PASS(Name, In, E) VEMRIX_INLINE_PASS(Name, In, D) VEMRIX_INLINE_PASS(Name, In, S)
extern "C" {
#include "candidates/CandidateList.h"
}
#undef VEMRIX_SEQUENCE_CANDIDATE

namespace {

// #Name makes the table's text from the list's own name, which must equal the registry's for
// CandidateNamed to find it. The comma before the closing bracket separates the entry from the
// next.
#define VEMRIX_SEQUENCE_CANDIDATE(Name, In, Sequence) \
  VEMRIX_IN(In, VEMRIX_LIST_SUFFIX, {#Name, VEMRIX_WITH_SUFFIX(InlinePass_##Name, VEMRIX_LIST_SUFFIX)}, )
// The suffix is read when the list expands, so it has to be defined before each include and
// undefined before the next.
#define VEMRIX_LIST_SUFFIX E
const TInlineSequence ExtendedSequences[] = {
#include "candidates/CandidateList.h"
};
#undef VEMRIX_LIST_SUFFIX
#define VEMRIX_LIST_SUFFIX D
const TInlineSequence DoubleSequences[] = {
#include "candidates/CandidateList.h"
};
#undef VEMRIX_LIST_SUFFIX
#define VEMRIX_LIST_SUFFIX S
const TInlineSequence SingleSequences[] = {
#include "candidates/CandidateList.h"
};
#undef VEMRIX_LIST_SUFFIX
#undef VEMRIX_SEQUENCE_CANDIDATE
#undef VEMRIX_INLINE_PASS
#undef VEMRIX_CANDIDATE

// The value bytes of Z's records, amplitude then phase: not an extended field's padding, which
// the candidate's copy of its whole result record fills with whatever the stack held.
template <class P>
std::vector<std::byte> ResultBytes(const TBenchArray<TPolarOf<P>>& Z)
{
  std::vector<std::byte> Bytes;
  // The second field starts at half the record: with 16-byte extended fields, the phase is at
  // offset 16.
  for (int I = 0; I < BenchElements; ++I)
    for (std::size_t Field : {std::size_t{0}, sizeof(TPolarOf<P>) / 2}) {
      const std::byte* Value = Z.RecordAddress(I) + Field;
      Bytes.insert(Bytes.end(), Value, Value + ValueBytes<P>);
    }
  return Bytes;
}

}  // namespace

// The span refers to a static array, so it stays valid for the whole run.
#define VEMRIX_SEQUENCES(Name, Field, Suffix)               \
  template <>                                               \
  std::span<const TInlineSequence> InlineSequences<Field>() \
  {                                                         \
    return Name##Sequences;                                 \
  }
VEMRIX_PRECISIONS(VEMRIX_SEQUENCES)
#undef VEMRIX_SEQUENCES

template <class P>
TVemrixFuncOf<P> CandidateNamed(const char* Name)
{
  // Wrapping one side in std::string compares the text, not the two pointers.
  for (const auto& Candidate : Candidates<PrecisionOf<P>>())
    if (std::string(Candidate.Name) == Name) return Candidate.Func;
  return nullptr;
}

template <class P>
std::optional<int> FirstDisagreement(const TInlineSequence& Sequence, int DataSet)
{
  const TVemrixFuncOf<P> Candidate = CandidateNamed<P>(Sequence.Candidate);
  if (Candidate == nullptr)
    throw std::invalid_argument(std::string("no candidate ") + Sequence.Candidate + " in " +
                                PrecisionWord(PrecisionOf<P>));
  const TBenchOperands<TPolarOf<P>> Data = BenchOperands<TPolarOf<P>>(DataSet);
  const std::size_t RecordBytes = BenchElements * sizeof(TPolarOf<P>);
  // Z is cleared before each of the two runs; otherwise a sequence that skipped a record would
  // leave the candidate's result there and seem to agree.
  std::memset(Data.Z.WorkingStart, 0, RecordBytes);
  TimedPasses(Candidate, Data, 1);
  // A copy, as the second run overwrites the same Z.
  const std::vector<std::byte> Expected = ResultBytes<P>(Data.Z);
  std::memset(Data.Z.WorkingStart, 0, RecordBytes);
  Sequence.Pass(Data.X.WorkingStart, Data.Y.WorkingStart, Data.Z.WorkingStart, BenchElements);
  const std::vector<std::byte> Inlined = ResultBytes<P>(Data.Z);
  // Comparing bytes tells +0 from -0 and accepts NaNs of equal bits. Each record gives two values'
  // bytes, so at 8 bytes a value, byte 37 lies in record 37 / 16 = 2.
  for (std::size_t I = 0; I < Expected.size(); ++I)
    if (Expected[I] != Inlined[I]) return static_cast<int>(I / (2 * ValueBytes<P>));
  return std::nullopt;
}

// Instantiated here for the callers that see just the header's declarations.
#define VEMRIX_INSTANTIATE(Name, P, Suffix)                 \
  template TVemrixFuncOf<P> CandidateNamed<P>(const char*); \
  template std::optional<int> FirstDisagreement<P>(const TInlineSequence&, int);
VEMRIX_PRECISIONS(VEMRIX_INSTANTIATE)
#undef VEMRIX_INSTANTIATE
