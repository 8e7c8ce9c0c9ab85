// The two header lines of a report file section, read from the clock, the program and the
// machine at the moment the section is written.
#pragma once

#include <string>

#include "report/RunContext.h"

// Header line 1 from the short date, the long time, the executable's name, the program
// version and the build settings; header line 2 from the operating system, the processor
// description and the vendor and features, each read in this order.
THeaderLines ReportHeaderLines(const std::string& Job);
