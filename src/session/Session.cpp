/*
 * Sets up what the runs share and wires it into the run context. Part of that state, such as
 * CounterFrequency and BenchTimings, lives outside the session object, so Start has to run before
 * the first run and Close after the last.
 */
#include "session/Session.h"

#include <stdexcept>
#include <utility>

#include "benchmark/BenchData.h"
#include "candidates/CandidateRegistry.h"
#include "numeric/FloatingPointControl.h"
#include "session/CurrentReportHeader.h"

TSession::TSession(TRunView& View, TSessionSetup Setup)
    : Counter(*Setup.Counter), RunContext{ReportModel, View, FileLines, {}, {}, {}}
{
  // The file names stay empty until Start fills them in.
  RunContext.SectionHeader = Setup.SectionHeader ? std::move(Setup.SectionHeader) : CurrentReportHeader;
  // An empty function must not replace the default wait, since calling it would throw.
  if (Setup.Sleep) RunContext.Sleep = std::move(Setup.Sleep);
}

void TSession::Start()
{
  // The monotonic counter has a fixed frequency; one that cannot be read leaves nothing to
  // time runs with.
  int64_t Ticks;
  // Nothing has been changed yet when this throws, so the report and the names stay as they were.
  if (!Counter.Read(Ticks)) throw std::runtime_error("QueryPerformanceFrequency failed");
  CounterFrequency = PerformanceCounterFrequency;
  BenchTimings = {};
  DetectSseSupport();
  ReportModel.Clear();
  SelectFirstCandidates();
  InitBenchData();

  Names = GetReportFileNames(GetCpuFileTag());
  RunContext.ValidationFileName = Names.Validation;
  RunContext.BenchmarkFileName = Names.Benchmark;
  FileLines.clear();
}

void TSession::Close() { RestoreBenchData(); }
