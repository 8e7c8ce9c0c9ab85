// The numeric environment every candidate runs in: the precision and rounding selections that
// change the standing x87 control word (platform/X87State.h), and SSE detection.
#pragma once

#include <cstdint>

#include "numeric/SelectionModel.h"
#include "platform/ProcessorProbe.h"
#include "platform/X87State.h"

extern bool SseSupported;

// Items "Single", "Double", "Extended", index 2 at start; choosing applies the precision.
TSelectionModel& PrecisionSelection();
// Items "rmNearest", "rmDown", "rmUp", "rmTruncate", index 0 at start; choosing applies it.
TSelectionModel& RoundingSelection();

// The apply operations of the two selections, for the item they currently show.
void ApplyPrecisionSelection();
void ApplyRoundingSelection();

// Sets SseSupported from CPUID leaf 1 (EDX bit 25) of the given processor.
void DetectSseSupport(TProcessorProbe& Processor = LiveProcessor());
