// What the main window needs from its surroundings; tests replace the parts they must control.
#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

#include "app/ReportOutput.h"
#include "platform/PerformanceCounter.h"
#include "report/RunContext.h"
#include "session/BatchPlan.h"

struct TMainFormSetup {
  // The command line's parameters, without the program name.
  TParameters Parameters;
  // Shows an error that a handler did not turn into a report line; a message box by default.
  std::function<void(const QString& Message)> ShowError;
  // Asked when the window is closed during a run: whether to stop the run and close.
  std::function<bool()> ConfirmCloseDuringRun;
  // Ends the process at once from inside a batch run.
  std::function<void(int ExitCode)> EndProgram;
  // The two all-candidates jobs; the flag says whether the run writes its report file.
  std::function<void(TRunContext&, bool WriteFile)> BenchmarkAll;
  std::function<void(TRunContext&)> ValidateAll;
  // The waits of the x87 control-word sub-test; empty: real waits.
  std::function<void(std::chrono::milliseconds)> Sleep;
  std::shared_ptr<TReportOutput> Output;
  // The counter the timing kernels read; start-up stops when it cannot be read.
  TTickCounter* Counter = &MonotonicCounter();
};

// The setup of the real program: the parameters given, message boxes, std::exit, the real
// jobs, real waits, the file dialog, the current printer and the monotonic counter.
TMainFormSetup ProgramSetup(const TParameters& Parameters);
