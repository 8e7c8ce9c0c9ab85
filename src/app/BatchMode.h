// Batch mode's part of the Qt program: the platform a run without a display needs.
#pragma once

#include <QString>

#include "session/BatchPlan.h"

// Before the application object exists: when a run switch is given and there is no display
// (neither DISPLAY nor WAYLAND_DISPLAY) and no platform was asked for, choose Qt's offscreen
// platform, so that the batch runs on a server through the very same window code.
void SelectPlatformForBatch(const TBatchPlan& Plan);

// True on a platform where nobody sees the window or can answer a message box.
bool IsHeadlessPlatform(const QString& PlatformName);
