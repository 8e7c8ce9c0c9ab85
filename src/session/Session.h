// One session of the tool's logic, started the same way by every front end: the window, each
// vemrix-cli command that runs candidates, and the tests. It owns what the runs work on (the
// report, the list through which report files are extended, the run context over the front
// end's view) and does the start-up steps before the first run.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/PerformanceCounter.h"
#include "report/ReportModel.h"
#include "report/RunContext.h"
#include "report/RunView.h"
#include "sysinfo/ReportFileNames.h"

// What a session takes from its surroundings; tests replace the parts they must control.
struct TSessionSetup {
  // The counter the timing kernels read; start-up stops when it cannot be read.
  TTickCounter* Counter = &MonotonicCounter();
  // The waits of the x87 control-word sub-test; empty: real waits.
  std::function<void(std::chrono::milliseconds)> Sleep;
  // The header of a report file section; empty: read from the clock, the program and the
  // machine when the section is written.
  THeaderSource SectionHeader;
};

class TSession {
 public:
  explicit TSession(TRunView& View, TSessionSetup Setup = {});
  TSession(const TSession&) = delete;
  TSession& operator=(const TSession&) = delete;

  // In this order: checks that the counter can be read (raising "QueryPerformanceFrequency
  // failed" before anything else when it cannot) and sets CounterFrequency; zeroes
  // BenchTimings; detects SSE; empties the report; makes the first candidate of every list
  // current; creates the benchmark data sets; names the three report files of this machine;
  // empties the report-file list. Raises the error that stopped it.
  void Start();
  // When the program is closed: the shifted data arrays get their start back.
  void Close();

  TReportModel& Report() { return ReportModel; }
  TRunContext& Context() { return RunContext; }
  const std::vector<std::string>& ReportFileLines() const { return FileLines; }
  // Named by Start; empty before.
  const TReportFileNames& FileNames() const { return Names; }

 private:
  TTickCounter& Counter;
  TReportModel ReportModel;
  // The one string list through which the report files are read, extended and written.
  std::vector<std::string> FileLines;
  TRunContext RunContext;
  TReportFileNames Names;
};
