// The report files that "Validate All" and "Benchmark All" extend: one section per run, made
// of two header lines that identify the run, the program and the machine, every line of the
// report, and an empty line. Every line ends in CR LF.
#pragma once

#include <locale>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/UserLocale.h"
#include "report/ReportModel.h"

// The lines of a text, split at line feeds; a carriage return before a line feed is part of
// the line end, and a final line end adds no empty line.
std::vector<std::string> SplitLines(const std::string& Text);

// Every line followed by CR LF.
std::string JoinLinesCrLf(const std::vector<std::string>& Lines);

// The current date in the user's short date form and the current time in the user's long
// time form (with seconds); each call reads the clock anew.
std::string CurrentShortDate();
std::string CurrentLongTime();

// Loads ReportFileLines from the file, or empties it when there is no file; appends the two
// header lines, every line of the report and an empty line; and replaces the file with the
// result, all under the file's lock (UpdateFile), so that runs writing the same file at once
// keep every section. A failure leaves the file as it was and raises TFileError.
void AppendReportSection(const std::string& FileName, const std::string& Header1, const std::string& Header2,
                         const TReportModel& Report, std::vector<std::string>& ReportFileLines,
                         TFileSystemCalls& Calls = SystemFileCalls());
