#include "candidates/CandidateRegistry.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "candidates/bex/VemrixBEXUnit.h"
#include "candidates/mun/VemrixMUNUnit.h"
#include "candidates/ruv/VemrixRUVUnit.h"
#include "candidates/tov/VemrixTOVUnit.h"

TVemrixFuncE VemrixFuncE = nullptr;
TVemrixFuncD VemrixFuncD = nullptr;
TVemrixFuncS VemrixFuncS = nullptr;

namespace {

constexpr TCandidate<TVemrixFuncE> ExtendedList[] = {
    {"Vemrix_RUV_Pas_1", Vemrix_RUV_Pas_1E},
    {"Vemrix_RUV_Pas_2", Vemrix_RUV_Pas_2E},
    {"Vemrix_RUV_Pas_3", Vemrix_RUV_Pas_3E},
    {"Vemrix_RUV_IA32_1", Vemrix_RUV_IA32_1E},
    {"Vemrix_RUV_IA32_2", Vemrix_RUV_IA32_2E},
    {"Vemrix_RUV_IA32_3", Vemrix_RUV_IA32_3E},
    {"Vemrix_TOV_IA32_1", Vemrix_TOV_IA32_1E},
    {"Vemrix_MUN_IA32_1", Vemrix_MUN_IA32_1E},
    {"Vemrix_MUN_IA32_2", Vemrix_MUN_IA32_2E},
    {"Vemrix_MUN_IA32_3", Vemrix_MUN_IA32_3E},
    {"Vemrix_MUN_IA32_4", Vemrix_MUN_IA32_4E},
    {"Vemrix_MUN_PAS_1", Vemrix_MUN_PAS_1E},
    {"Vemrix_BEX_IA32_1", Vemrix_BEX_IA32_1E},
    {"Vemrix_BEX_PAS_1", Vemrix_BEX_PAS_1E},
};

// The double and single lists lack Vemrix_RUV_IA32_3 and Vemrix_MUN_IA32_1, so from index 5
// on they are shifted against the extended list.
constexpr TCandidate<TVemrixFuncD> DoubleList[] = {
    {"Vemrix_RUV_Pas_1", Vemrix_RUV_Pas_1D},
    {"Vemrix_RUV_Pas_2", Vemrix_RUV_Pas_2D},
    {"Vemrix_RUV_Pas_3", Vemrix_RUV_Pas_3D},
    {"Vemrix_RUV_IA32_1", Vemrix_RUV_IA32_1D},
    {"Vemrix_RUV_IA32_2", Vemrix_RUV_IA32_2D},
    {"Vemrix_TOV_IA32_1", Vemrix_TOV_IA32_1D},
    {"Vemrix_MUN_IA32_2", Vemrix_MUN_IA32_2D},
    {"Vemrix_MUN_IA32_3", Vemrix_MUN_IA32_3D},
    {"Vemrix_MUN_IA32_4", Vemrix_MUN_IA32_4D},
    {"Vemrix_MUN_PAS_1", Vemrix_MUN_PAS_1D},
    {"Vemrix_BEX_IA32_1", Vemrix_BEX_IA32_1D},
    {"Vemrix_BEX_PAS_1", Vemrix_BEX_PAS_1D},
};

constexpr TCandidate<TVemrixFuncS> SingleList[] = {
    {"Vemrix_RUV_Pas_1", Vemrix_RUV_Pas_1S},
    {"Vemrix_RUV_Pas_2", Vemrix_RUV_Pas_2S},
    {"Vemrix_RUV_Pas_3", Vemrix_RUV_Pas_3S},
    {"Vemrix_RUV_IA32_1", Vemrix_RUV_IA32_1S},
    {"Vemrix_RUV_IA32_2", Vemrix_RUV_IA32_2S},
    {"Vemrix_TOV_IA32_1", Vemrix_TOV_IA32_1S},
    {"Vemrix_MUN_IA32_2", Vemrix_MUN_IA32_2S},
    {"Vemrix_MUN_IA32_3", Vemrix_MUN_IA32_3S},
    {"Vemrix_MUN_IA32_4", Vemrix_MUN_IA32_4S},
    {"Vemrix_MUN_PAS_1", Vemrix_MUN_PAS_1S},
    {"Vemrix_BEX_IA32_1", Vemrix_BEX_IA32_1S},
    {"Vemrix_BEX_PAS_1", Vemrix_BEX_PAS_1S},
};

template <class TFunc>
std::vector<std::string> NamesOf(std::span<const TCandidate<TFunc>> List)
{
  std::vector<std::string> Names;
  for (const TCandidate<TFunc>& Candidate : List) Names.emplace_back(Candidate.Name);
  return Names;
}

template <class TFunc>
void SelectFunction(const TSelectionModel& Selection, std::span<const TCandidate<TFunc>> List,
                    TFunc& Variable)
{
  const int Index = Selection.Index();
  if (Index < 0 || Index >= static_cast<int>(List.size()))
    throw std::runtime_error("Invalid Function Number");
  Variable = List[Index].Func;
}

template <class TFunc>
int IndexOf(std::span<const TCandidate<TFunc>> List, const std::string& Name)
{
  for (size_t Index = 0; Index < List.size(); ++Index)
    if (Name == List[Index].Name) return static_cast<int>(Index);
  return -1;
}

template <class TFunc>
const void* EntryOf(TFunc Func)
{
  return reinterpret_cast<const void*>(Func);
}

}  // namespace

const char* PrecisionWord(TPrecision Precision)
{
  switch (Precision) {
    case TPrecision::Extended: return "Extended";
    case TPrecision::Double: return "Double";
    case TPrecision::Single: return "Single";
  }
  return "";
}

std::span<const TCandidate<TVemrixFuncE>> ExtendedCandidates() { return ExtendedList; }
std::span<const TCandidate<TVemrixFuncD>> DoubleCandidates() { return DoubleList; }
std::span<const TCandidate<TVemrixFuncS>> SingleCandidates() { return SingleList; }

TSelectionModel& ExtendedFunctionSelection()
{
  static TSelectionModel Selection(NamesOf(ExtendedCandidates()), 0, SelectExtendedFunction);
  return Selection;
}

TSelectionModel& DoubleFunctionSelection()
{
  static TSelectionModel Selection(NamesOf(DoubleCandidates()), 0, SelectDoubleFunction);
  return Selection;
}

TSelectionModel& SingleFunctionSelection()
{
  static TSelectionModel Selection(NamesOf(SingleCandidates()), 0, SelectSingleFunction);
  return Selection;
}

TSelectionModel& FunctionSelection(TPrecision Precision)
{
  switch (Precision) {
    case TPrecision::Extended: return ExtendedFunctionSelection();
    case TPrecision::Double: return DoubleFunctionSelection();
    case TPrecision::Single: break;
  }
  return SingleFunctionSelection();
}

void SelectExtendedFunction() { SelectFunction(ExtendedFunctionSelection(), ExtendedCandidates(), VemrixFuncE); }
void SelectDoubleFunction() { SelectFunction(DoubleFunctionSelection(), DoubleCandidates(), VemrixFuncD); }
void SelectSingleFunction() { SelectFunction(SingleFunctionSelection(), SingleCandidates(), VemrixFuncS); }

int FindCandidate(TPrecision Precision, const std::string& Name)
{
  switch (Precision) {
    case TPrecision::Extended: return IndexOf(ExtendedCandidates(), Name);
    case TPrecision::Double: return IndexOf(DoubleCandidates(), Name);
    case TPrecision::Single: break;
  }
  return IndexOf(SingleCandidates(), Name);
}

char AlignmentDigit(const void* Entry)
{
  return "0123456789ABCDEF"[reinterpret_cast<uintptr_t>(Entry) % 16];
}

char CurrentAlignmentDigit(TPrecision Precision)
{
  switch (Precision) {
    case TPrecision::Extended: return AlignmentDigit(EntryOf(VemrixFuncE));
    case TPrecision::Double: return AlignmentDigit(EntryOf(VemrixFuncD));
    case TPrecision::Single: break;
  }
  return AlignmentDigit(EntryOf(VemrixFuncS));
}
