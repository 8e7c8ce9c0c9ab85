// The results that `vemrix-cli bench --format json` writes, read as one benchmark section of a
// report file, so that compare puts a bench run of one machine beside the report files or
// bench runs of others. The file names its machine ("machine": file tag, processor, OS); each
// result becomes a result or failure line, and with repetitions their totals come along
// (TReportSection::RepeatedTotals). Like report files, these come from elsewhere: a result that
// cannot be read is named as a problem and skipped.
#pragma once

#include <string>
#include <string_view>

#include "report/ReportFileReader.h"

// Whether the content is a JSON document rather than report text: its first byte other than
// white space is "{", which no report file starts with.
bool IsBenchResultsJson(std::string_view Content);

// Raises TReportFileError, naming the file, when the content is not valid JSON or lacks the
// "results" list.
TReportFile ParseBenchResults(const std::string& Path, std::string_view Content);

// A report file or bench results, told apart by their content (IsBenchResultsJson), read with
// the report files' bound on size.
TReportFile ReadComparedFile(const std::string& Path);
