// What the runs work on: the main window's report, the view that shows their progress, and
// the report files that "Validate All" and "Benchmark All" extend.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Files.h"
#include "report/ReportHeader.h"
#include "report/ReportModel.h"
#include "report/RunView.h"

// The header of a report file section for a job ("validation" or "benchmark").
using THeaderSource = std::function<TReportSectionHeader(const std::string& Job)>;

struct TRunContext {
  TReportModel& Report;
  TRunView& View;
  // The one string list through which a report file is read, extended and written.
  std::vector<std::string>& ReportFileLines;
  std::string ValidationFileName;
  std::string BenchmarkFileName;
  // Supplies the header when a section is written (date, time, program, machine).
  THeaderSource SectionHeader;
  TFileSystemCalls* FileCalls = &SystemFileCalls();
  // The waits that let a watching user follow the x87 control-word sub-test; tests pass one
  // that returns at once.
  std::function<void(std::chrono::milliseconds)> Sleep = [](std::chrono::milliseconds Duration) {
    std::this_thread::sleep_for(Duration);
  };
  // Asked between candidates by the all-candidates runs, which end there when it says yes and
  // then write no file section: a section must hold a whole run. It may be asked from the
  // thread that runs the candidates while another thread sets what it answers.
  std::function<bool()> StopRequested = [] { return false; };
};
