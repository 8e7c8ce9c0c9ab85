// What a batch run ends with on standard output, so that a pipe or a log keeps its outcome
// while the progress lines go to standard error.
#pragma once

#include <string>
#include <vector>

#include "report/ReportModel.h"
#include "session/BatchPlan.h"

// The report file's path, then one line per precision: for Benchmark All its fastest
// candidate with the total (lower is faster) and the nanoseconds per call, and how many
// failed when any did; for Validate All the passed and failed counts. Report is the run's
// report, from which only the lines of the run's own kind count. Empty for no run.
std::string BatchSummary(TBatchRun Run, const std::string& ReportFilePath, const std::vector<TReportEntry>& Report);
