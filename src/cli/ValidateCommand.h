// The part of vemrix-cli validate that the tests check without running the sub-tests.
#pragma once

#include <vector>

#include "cli/CliCommands.h"
#include "cli/CommandOutput.h"
#include "report/ReportLine.h"

// A record per verdict, with the reason of a failure, and the summary "N passed, M failed".
TOutputDocument ValidationResults(const std::vector<TReportLine>& Verdicts);
