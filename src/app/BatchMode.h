// Batch mode's part of the Qt program: the platform a run without a display needs.
#pragma once

#include <QString>

#include <cstdio>

#include "session/BatchPlan.h"
#include "sysinfo/ReportFileNames.h"

// True when neither DISPLAY nor WAYLAND_DISPLAY is set and no Qt platform was asked for
// (QT_QPA_PLATFORM).
bool NoDisplayGiven();

// Before the application object exists: when a run switch is given and there is no display,
// choose Qt's offscreen platform, so that the batch runs on a server through the very same
// window code.
void SelectPlatformForBatch(const TBatchPlan& Plan);

// Carries out "C": the validation and the benchmark file of Names go, each saying on Errors
// when it stays.
void DeleteReportFiles(const TReportFileNames& Names, std::FILE* Errors);

// Without a display and without a run switch there is no window to open and nothing to run:
// carries out "C" (the validation and the benchmark file of Names go), says on Errors that
// the window needs a display and that -B and -V run without one, and returns the exit code
// for a wrong command line, 2.
int RefuseWindowWithoutDisplay(const TBatchPlan& Plan, const TReportFileNames& Names, std::FILE* Errors);

// True on a platform where nobody sees the window or can answer a message box.
bool IsHeadlessPlatform(const QString& PlatformName);
