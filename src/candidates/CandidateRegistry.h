// The registry of candidates: the three selection lists whose item texts are the candidates'
// names in every report, the routine each item selects, and the current candidate of each
// precision, always in step with its list.
#pragma once

#include <span>
#include <string>

#include "numeric/Precision.h"
#include "numeric/SelectionModel.h"

template <class TFunc>
struct TCandidate {
  const char* Name;
  TFunc Func;
};

template <TPrecision P>
using TCandidateOf = TCandidate<typename TPrecisionTraits<P>::TFunc>;

// The list of a precision in item order: 14 extended, 12 double, 12 single routines.
template <TPrecision P>
std::span<const TCandidateOf<P>> Candidates();

// The current candidate of each precision, VemrixFuncE, VemrixFuncD and VemrixFuncS. Empty
// until the first selection handler runs.
#define VEMRIX_SELECTED_FUNCTION(Name, Field, Suffix) extern TVemrixFunc##Suffix VemrixFunc##Suffix;
VEMRIX_PRECISIONS(VEMRIX_SELECTED_FUNCTION)
#undef VEMRIX_SELECTED_FUNCTION

// The variable above that holds the current candidate of P.
template <TPrecision P>
typename TPrecisionTraits<P>::TFunc& SelectedFunction();

// The selection lists ("Extended Function Selection", ...: ExtendedFunctionSelection() and so
// on), item 0 chosen at start. Their handlers are the selection handlers below, so choosing
// an index by code or by a click makes its routine the current candidate exactly when the
// index changes.
//
// The selection handlers (SelectExtendedFunction, ...): store the routine of the list's chosen
// item in its variable, or raise "Invalid Function Number" when no item is chosen (the
// variable keeps its value).
#define VEMRIX_SELECTION(Name, Field, Suffix) \
  TSelectionModel& Name##FunctionSelection(); \
  void Select##Name##Function();
VEMRIX_PRECISIONS(VEMRIX_SELECTION)
#undef VEMRIX_SELECTION
template <TPrecision P>
TSelectionModel& FunctionSelection();
TSelectionModel& FunctionSelection(TPrecision Precision);

// Item 0 of the extended, the double and the single list chosen and its handler run, in this
// order, so that the first candidates are current whatever was chosen before.
void SelectFirstCandidates();

// The index of the named candidate in the list of that precision, -1 if it has none.
int FindCandidate(TPrecision Precision, const std::string& Name);

// The entry address modulo 16 as one upper-case hexadecimal character, "0" to "F".
char AlignmentDigit(const void* Entry);
// The alignment digit of the current candidate of the precision.
char CurrentAlignmentDigit(TPrecision Precision);
