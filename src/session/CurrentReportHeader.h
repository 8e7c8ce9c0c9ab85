// The header of a report file section, read from the clock, the program and the machine at the
// moment the section is written.
#pragma once

#include <string>

#include "report/ReportHeader.h"

// The short date, the long time, the executable's name, the program version and the build
// settings; then the operating system, the processor description and the vendor and features,
// each read in this order.
TReportSectionHeader CurrentReportHeader(const std::string& Job);
