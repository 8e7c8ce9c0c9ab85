#include "InlineSequences.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {
#define VEMRIX_INLINE_PASS(Name) void InlinePass_##Name(const std::byte*, const std::byte*, std::byte*, int);
VEMRIX_INLINE_PASS(Vemrix_RUV_IA32_3E)
VEMRIX_INLINE_PASS(Vemrix_TOV_IA32_1E)
VEMRIX_INLINE_PASS(Vemrix_TOV_IA32_1D)
VEMRIX_INLINE_PASS(Vemrix_TOV_IA32_1S)
VEMRIX_INLINE_PASS(Vemrix_MUN_IA32_1E)
VEMRIX_INLINE_PASS(Vemrix_MUN_IA32_2E)
VEMRIX_INLINE_PASS(Vemrix_MUN_IA32_2D)
VEMRIX_INLINE_PASS(Vemrix_MUN_IA32_2S)
VEMRIX_INLINE_PASS(Vemrix_MUN_IA32_3E)
VEMRIX_INLINE_PASS(Vemrix_MUN_IA32_3D)
VEMRIX_INLINE_PASS(Vemrix_MUN_IA32_3S)
VEMRIX_INLINE_PASS(Vemrix_MUN_IA32_4E)
VEMRIX_INLINE_PASS(Vemrix_MUN_IA32_4D)
VEMRIX_INLINE_PASS(Vemrix_MUN_IA32_4S)
VEMRIX_INLINE_PASS(Vemrix_BEX_IA32_1E)
VEMRIX_INLINE_PASS(Vemrix_BEX_IA32_1D)
VEMRIX_INLINE_PASS(Vemrix_BEX_IA32_1S)
#undef VEMRIX_INLINE_PASS
}

namespace {

const TInlineSequence ExtendedSequences[] = {
    {"Vemrix_RUV_IA32_3", InlinePass_Vemrix_RUV_IA32_3E}, {"Vemrix_TOV_IA32_1", InlinePass_Vemrix_TOV_IA32_1E},
    {"Vemrix_MUN_IA32_1", InlinePass_Vemrix_MUN_IA32_1E}, {"Vemrix_MUN_IA32_2", InlinePass_Vemrix_MUN_IA32_2E},
    {"Vemrix_MUN_IA32_3", InlinePass_Vemrix_MUN_IA32_3E}, {"Vemrix_MUN_IA32_4", InlinePass_Vemrix_MUN_IA32_4E},
    {"Vemrix_BEX_IA32_1", InlinePass_Vemrix_BEX_IA32_1E}};
const TInlineSequence DoubleSequences[] = {{"Vemrix_TOV_IA32_1", InlinePass_Vemrix_TOV_IA32_1D},
                                           {"Vemrix_MUN_IA32_2", InlinePass_Vemrix_MUN_IA32_2D},
                                           {"Vemrix_MUN_IA32_3", InlinePass_Vemrix_MUN_IA32_3D},
                                           {"Vemrix_MUN_IA32_4", InlinePass_Vemrix_MUN_IA32_4D},
                                           {"Vemrix_BEX_IA32_1", InlinePass_Vemrix_BEX_IA32_1D}};
const TInlineSequence SingleSequences[] = {{"Vemrix_TOV_IA32_1", InlinePass_Vemrix_TOV_IA32_1S},
                                           {"Vemrix_MUN_IA32_2", InlinePass_Vemrix_MUN_IA32_2S},
                                           {"Vemrix_MUN_IA32_3", InlinePass_Vemrix_MUN_IA32_3S},
                                           {"Vemrix_MUN_IA32_4", InlinePass_Vemrix_MUN_IA32_4S},
                                           {"Vemrix_BEX_IA32_1", InlinePass_Vemrix_BEX_IA32_1S}};

// The bytes of each field that hold its value: an extended field's ten, not its padding,
// which the candidate's copy of its whole result record fills with whatever the stack held.
template <class P>
constexpr std::size_t ValueBytes = PrecisionOf<P> == TPrecision::Extended ? 10 : sizeof(P);

// The value bytes of Z's records, amplitude then phase.
template <class P>
std::vector<std::byte> ResultBytes(const TBenchArray<TPolarOf<P>>& Z)
{
  std::vector<std::byte> Bytes;
  for (int I = 0; I < BenchElements; ++I)
    for (std::size_t Field : {std::size_t{0}, sizeof(TPolarOf<P>) / 2}) {
      const std::byte* Value = Z.RecordAddress(I) + Field;
      Bytes.insert(Bytes.end(), Value, Value + ValueBytes<P>);
    }
  return Bytes;
}

}  // namespace

template <>
std::span<const TInlineSequence> InlineSequences<long double>()
{
  return ExtendedSequences;
}
template <>
std::span<const TInlineSequence> InlineSequences<double>()
{
  return DoubleSequences;
}
template <>
std::span<const TInlineSequence> InlineSequences<float>()
{
  return SingleSequences;
}

template <class P>
TVemrixFuncOf<P> CandidateNamed(const char* Name)
{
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
  std::memset(Data.Z.WorkingStart, 0, RecordBytes);
  TimedPasses(Candidate, Data, 1);
  const std::vector<std::byte> Expected = ResultBytes<P>(Data.Z);
  std::memset(Data.Z.WorkingStart, 0, RecordBytes);
  Sequence.Pass(Data.X.WorkingStart, Data.Y.WorkingStart, Data.Z.WorkingStart, BenchElements);
  const std::vector<std::byte> Inlined = ResultBytes<P>(Data.Z);
  for (std::size_t I = 0; I < Expected.size(); ++I)
    if (Expected[I] != Inlined[I]) return static_cast<int>(I / (2 * ValueBytes<P>));
  return std::nullopt;
}

template TVemrixFuncOf<long double> CandidateNamed<long double>(const char*);
template TVemrixFuncOf<double> CandidateNamed<double>(const char*);
template TVemrixFuncOf<float> CandidateNamed<float>(const char*);
template std::optional<int> FirstDisagreement<long double>(const TInlineSequence&, int);
template std::optional<int> FirstDisagreement<double>(const TInlineSequence&, int);
template std::optional<int> FirstDisagreement<float>(const TInlineSequence&, int);
