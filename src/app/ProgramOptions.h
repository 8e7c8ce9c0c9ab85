// The options of vemrix beside its switches: --help and --version, answered before anything
// else starts, with or without a display.
#pragma once

#include <QString>

#include "session/BatchPlan.h"

enum class TInformationRequest { None, Help, Version };

// What the parameters (without the program name) ask for: --help or -h, --version (help wins
// when both are given), or nothing. The switches -B, -V and -C are read by PlanBatch, which
// keeps the rules a command-line parser cannot express ("/" as well as "-", any case, every
// other parameter ignored); in particular -v is the validation switch, not the version.
TInformationRequest InformationRequested(const TParameters& Parameters);

// The text to print for a request other than None: the help, or "vemrix <version>".
QString InformationText(TInformationRequest Request);
