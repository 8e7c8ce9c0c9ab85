// Batch mode's part of the Qt program: the platform a run without a display needs.
#pragma once

#include <QString>

#include <cstdio>
#include <optional>

#include "session/BatchPlan.h"
#include "sysinfo/ReportFileNames.h"

// True when neither DISPLAY nor WAYLAND_DISPLAY is set and no Qt platform was asked for
// (QT_QPA_PLATFORM).
bool NoDisplayGiven();

// Before the application object exists, chooses the platform Qt starts on. With a run switch
// and no display, or a display that cannot be opened (one line on Errors says so), it is Qt's
// offscreen platform, so that the batch runs on a server through the very same window code.
// Without a run switch the window needs the display: when there is none or it cannot be
// opened, "C" is carried out (the validation and the benchmark file of Names go), Errors is
// told that -B and -V run without one, and the result is the exit code for a wrong command
// line, 2. Nothing when the program goes on.
std::optional<int> ChoosePlatform(const TBatchPlan& Plan, int& Argc, char** Argv, const TReportFileNames& Names,
                                  std::FILE* Errors);

// Carries out "C": the validation and the benchmark file of Names go, each saying on Errors
// when it stays.
void DeleteReportFiles(const TReportFileNames& Names, std::FILE* Errors);

// True on a platform where nobody sees the window or can answer a message box.
bool IsHeadlessPlatform(const QString& PlatformName);
