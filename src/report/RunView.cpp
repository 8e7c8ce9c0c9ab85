/*
 * Ties each run button to its precision and its idle caption. The button table and the
 * per-precision captions are both generated from the one precision list, and ButtonPrecision
 * searches that table in reverse.
 */
#include "report/RunView.h"

namespace {

struct TPrecisionButtons {
  TRunButton Validate, Benchmark;
};

// For Double this gives {TRunButton::ValidateDouble, TRunButton::BenchmarkDouble}; Field and
// Suffix go unused here.
#define VEMRIX_PRECISION_BUTTONS(Name, Field, Suffix) {TRunButton::Validate##Name, TRunButton::Benchmark##Name},
constexpr TPerPrecision<TPrecisionButtons> PrecisionButtons = {{{VEMRIX_PRECISIONS(VEMRIX_PRECISION_BUTTONS)}}};
#undef VEMRIX_PRECISION_BUTTONS

}  // namespace

const char* IdleCaption(TRunButton Button)
{
  switch (Button) {
#define VEMRIX_PRECISION_CAPTIONS(Name, Field, Suffix)       \
  case TRunButton::Validate##Name: return "Validate " #Name; \
  case TRunButton::Benchmark##Name: return "Benchmark " #Name;
    VEMRIX_PRECISIONS(VEMRIX_PRECISION_CAPTIONS)
#undef VEMRIX_PRECISION_CAPTIONS
    case TRunButton::ValidateAll: return "Validate All";
    case TRunButton::BenchmarkAll: return "Benchmark All";
    case TRunButton::BenchTest: return "Bench Test";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

TRunButton ValidateButton(TPrecision Precision) { return PrecisionButtons[Precision].Validate; }
TRunButton BenchmarkButton(TPrecision Precision) { return PrecisionButtons[Precision].Benchmark; }

std::optional<TPrecision> ButtonPrecision(TRunButton Button)
{
  for (TPrecision Precision : AllPrecisions)
    if (Button == ValidateButton(Precision) || Button == BenchmarkButton(Precision)) return Precision;
  // ValidateAll, BenchmarkAll and BenchTest are in no table entry and end here.
  return std::nullopt;
}
