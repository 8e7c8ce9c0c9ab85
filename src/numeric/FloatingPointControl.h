// The numeric environment every candidate runs in: the x87 control word the program starts
// with, the precision and rounding selections that change it, the standing control word
// restored after every caught processor exception, and SSE detection.
#pragma once

#include <cstdint>

#include "numeric/SelectionModel.h"
#include "platform/ProcessorProbe.h"
#include "numeric/X87.h"

// Invalid operation, zero divide and overflow unmasked; 64-bit significand; round to nearest.
inline constexpr uint16_t StartControlWord = 0x1332;

// Bit 6 of the control word is reserved and reads back as 1 on current processors.
inline constexpr uint16_t ReservedControlWordBit = 0x0040;

extern uint16_t StandingControlWord;
extern bool SseSupported;

// Items "Single", "Double", "Extended", index 2 at start; choosing applies the precision.
TSelectionModel& PrecisionSelection();
// Items "rmNearest", "rmDown", "rmUp", "rmTruncate", index 0 at start; choosing applies it.
TSelectionModel& RoundingSelection();

// Loads StartControlWord and makes it the standing word. The first thing every program and
// test binary that runs candidates does.
void LoadStartControlWord();

// The apply operations of the two selections, for the item they currently show.
void ApplyPrecisionSelection();
void ApplyRoundingSelection();

// Recovery after a caught processor exception: FNINIT, then FLDCW of StandingControlWord.
void RecoverX87();

// Sets SseSupported from CPUID leaf 1 (EDX bit 25) of the given processor.
void DetectSseSupport(TProcessorProbe& Processor = LiveProcessor());
