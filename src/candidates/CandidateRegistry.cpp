/*
 * Builds one constant table of names and routines per precision and keeps a current routine
 * pointer in step with a selection list made from that table. Choosing an item runs
 * SelectFunction, which uses the item's index to look up the table and stores the routine in the
 * precision's variable. The index is the only link between list and table, so both must keep the
 * same order. Functions taking a precision at run time reach the templates through VisitPrecision.
 */
#include "candidates/CandidateRegistry.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "candidates/bex/VemrixBEXUnit.h"
#include "candidates/mun/VemrixMUNUnit.h"
#include "candidates/ruv/VemrixRUVUnit.h"
#include "candidates/tov/VemrixTOVUnit.h"

#define VEMRIX_SELECTED_FUNCTION(Name, Field, Suffix) TVemrixFunc##Suffix VemrixFunc##Suffix = nullptr;
VEMRIX_PRECISIONS(VEMRIX_SELECTED_FUNCTION)
#undef VEMRIX_SELECTED_FUNCTION

namespace {

// Each precision's list from CandidateList.h: the candidates with a routine of the suffix
// VEMRIX_LIST_SUFFIX names. The double and single lists lack Vemrix_RUV_IA32_3 and
// Vemrix_MUN_IA32_1, so from index 5 on they are shifted against the extended list.
#define VEMRIX_CANDIDATE(Name, In) \
  VEMRIX_IN(In, VEMRIX_LIST_SUFFIX, {#Name, VEMRIX_WITH_SUFFIX(Name, VEMRIX_LIST_SUFFIX)}, )
// The sequence macro is dropped here, since the table needs only the name and the routine.
#define VEMRIX_SEQUENCE_CANDIDATE(Name, In, Sequence) VEMRIX_CANDIDATE(Name, In)
#define VEMRIX_LIST_SUFFIX E
// The suffix macro is read while the include expands, so it must be defined around each include.
// The comma belongs to the conditional tokens, so an EXTENDED line leaves no empty element in the
// other two tables.
constexpr TCandidate<TVemrixFuncE> ExtendedList[] = {
#include "candidates/CandidateList.h"
};
#undef VEMRIX_LIST_SUFFIX
#define VEMRIX_LIST_SUFFIX D
constexpr TCandidate<TVemrixFuncD> DoubleList[] = {
#include "candidates/CandidateList.h"
};
#undef VEMRIX_LIST_SUFFIX
#define VEMRIX_LIST_SUFFIX S
constexpr TCandidate<TVemrixFuncS> SingleList[] = {
#include "candidates/CandidateList.h"
};
#undef VEMRIX_LIST_SUFFIX
#undef VEMRIX_SEQUENCE_CANDIDATE
#undef VEMRIX_CANDIDATE

template <TPrecision P>
std::vector<std::string> NamesOf()
{
  std::vector<std::string> Names;
  for (const TCandidateOf<P>& Candidate : Candidates<P>()) Names.emplace_back(Candidate.Name);
  return Names;
}

template <TPrecision P>
void SelectFunction()
{
  const int Index = FunctionSelection<P>().Index();
  const std::span<const TCandidateOf<P>> List = Candidates<P>();
  // Checked before the store, so a failed selection leaves the previous routine current.
  if (Index < 0 || Index >= static_cast<int>(List.size())) throw std::runtime_error("Invalid Function Number");
  SelectedFunction<P>() = List[Index].Func;
}

}  // namespace

#define VEMRIX_PRECISION_ENTRIES(Name, Field, Suffix)                            \
  template <>                                                                    \
  std::span<const TCandidateOf<TPrecision::Name>> Candidates<TPrecision::Name>() \
  {                                                                              \
    return Name##List;                                                           \
  }                                                                              \
  template <>                                                                    \
  TVemrixFunc##Suffix& SelectedFunction<TPrecision::Name>()                      \
  {                                                                              \
    return VemrixFunc##Suffix;                                                   \
  }
// These specialisations must precede the instantiations of FunctionSelection below, whose helpers
// call them.
VEMRIX_PRECISIONS(VEMRIX_PRECISION_ENTRIES)
#undef VEMRIX_PRECISION_ENTRIES

template <TPrecision P>
TSelectionModel& FunctionSelection()
{
  // Built once per precision, on the first call. The handler calls this function again, so it may
  // run only after the constructor has returned; entering a static's initialisation recursively is
  // undefined.
  static TSelectionModel Selection(NamesOf<P>(), 0, [] { SelectFunction<P>(); });
  return Selection;
}
#define VEMRIX_INSTANTIATE(Name, Field, Suffix) template TSelectionModel& FunctionSelection<TPrecision::Name>();
VEMRIX_PRECISIONS(VEMRIX_INSTANTIATE)
#undef VEMRIX_INSTANTIATE

#define VEMRIX_SELECTION(Name, Field, Suffix) \
  TSelectionModel& Name##FunctionSelection() { return FunctionSelection<TPrecision::Name>(); }
VEMRIX_PRECISIONS(VEMRIX_SELECTION)
#undef VEMRIX_SELECTION

TSelectionModel& FunctionSelection(TPrecision Precision)
{
  // The explicit return type keeps the reference; plain deduction would return a copy of the
  // model.
  return VisitPrecision(Precision, [](auto P) -> TSelectionModel& { return FunctionSelection<P()>(); });
}

#define VEMRIX_SELECTION(Name, Field, Suffix) \
  void Select##Name##Function() { SelectFunction<TPrecision::Name>(); }
VEMRIX_PRECISIONS(VEMRIX_SELECTION)
#undef VEMRIX_SELECTION

void SelectFirstCandidates()
{
  for (TPrecision Precision : AllPrecisions) {
    // Choose runs the handler only when the index changes, so with item 0 already chosen the
    // explicit RunHandler is what sets the pointer.
    FunctionSelection(Precision).Choose(0);
    FunctionSelection(Precision).RunHandler();
  }
}

int FindCandidate(TPrecision Precision, const std::string& Name)
{
  // Names are compared exactly and without precision suffix: "Vemrix_BEX_PAS_1", last in each
  // list, gives 13 for extended and 11 for double. An index is therefore valid only for the
  // precision it was found in. The cast gives both returns the type int, as the lambda's deduced
  // type requires.
  return VisitPrecision(Precision, [&](auto P) {
    const auto List = Candidates<P()>();
    for (size_t Index = 0; Index < List.size(); ++Index)
      if (Name == List[Index].Name) return static_cast<int>(Index);
    return -1;
  });
}

// An entry at 0x40123C gives "C"; "0" means a 16-byte boundary.
char AlignmentDigit(const void* Entry) { return "0123456789ABCDEF"[reinterpret_cast<uintptr_t>(Entry) % 16]; }

char CurrentAlignmentDigit(TPrecision Precision)
{
  return VisitPrecision(Precision,
                        [](auto P) { return AlignmentDigit(reinterpret_cast<const void*>(SelectedFunction<P()>())); });
}
