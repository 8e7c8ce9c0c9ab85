/*
 * Turns the two selections into fields of the x87 control word and records whether the processor
 * has SSE. Choosing another item runs the matching apply function, which reads the control word,
 * replaces its own two bits and loads the result, so neither selection disturbs the other's field.
 */
#include "numeric/FloatingPointControl.h"

bool SseSupported = false;

namespace {

// Precision-control field (bits 8 and 9) for "Single", "Double", "Extended".
constexpr uint16_t PrecisionControlValues[] = {0b00, 0b10, 0b11};
// Rounding-control field (bits 10 and 11) for "rmNearest", "rmDown", "rmUp", "rmTruncate".
constexpr uint16_t RoundingControlValues[] = {0b00, 0b01, 0b10, 0b11};

}  // namespace

TSelectionModel& PrecisionSelection()
{
  static TSelectionModel Selection({"Single", "Double", "Extended"}, 2, ApplyPrecisionSelection);
  return Selection;
}

TSelectionModel& RoundingSelection()
{
  static TSelectionModel Selection({"rmNearest", "rmDown", "rmUp", "rmTruncate"}, 0, ApplyRoundingSelection);
  return Selection;
}

void ApplyPrecisionSelection()
{
  const int Index = PrecisionSelection().Index();
  const uint16_t Old = X87GetControlWord();
  if (Index < 0 || Index > 2) return;
  // With "Double", index 1, a control word of 0x037F is masked to 0x007F and loaded as 0x027F.
  LoadStandingControlWord((Old & 0xFCFF) | (PrecisionControlValues[Index] << 8));
}

void ApplyRoundingSelection()
{
  const int Index = RoundingSelection().Index();
  const uint16_t Old = X87GetControlWord();
  const uint16_t Value = Index >= 0 && Index <= 3 ? RoundingControlValues[Index] : 0;
  LoadStandingControlWord((Old & 0xF3FF) | (Value << 10));
}

void DetectSseSupport(TProcessorProbe& Processor)
{
  SseSupported = false;
  if (!Processor.CpuidSupported()) return;
  // Leaf 0 gives the highest basic leaf in EAX.
  if (Processor.Cpuid(0).Eax < 1) return;
  SseSupported = (Processor.Cpuid(1).Edx >> 25) & 1;
}
