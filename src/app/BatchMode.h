// Batch mode: the command-line switches that make the tool run one all-candidates job
// unattended, and the progress a run without a display prints so that a user on a server
// sees it move.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdio>

#include "sysinfo/ReportFileNames.h"

class TReportModel;

// True when the parameter starts with "-" or "/" and the whole rest equals Name, compared
// without regard to case: -b, /B and -B are the switch "B"; B and -bench are not.
bool IsSwitch(const QString& Parameter, QStringView Name);

enum class TBatchRun { None, BenchmarkAll, ValidateAll };

struct TBatchPlan {
  bool DeleteReportFiles = false;  // "C": both report files go before anything else runs
  TBatchRun Run = TBatchRun::None;  // "B" wins over "V"
  bool operator==(const TBatchPlan&) const = default;
};

// The plan for the parameters (without the program name); unknown parameters are ignored.
TBatchPlan PlanBatch(const QStringList& Parameters);

// The command line's parameters, as the program received them.
QStringList CommandLineParameters(int argc, char** argv);

// True when neither DISPLAY nor WAYLAND_DISPLAY is set and no Qt platform was asked for
// (QT_QPA_PLATFORM).
bool NoDisplayGiven();

// Before the application object exists: when a run switch is given and there is no display,
// choose Qt's offscreen platform, so that the batch runs on a server through the very same
// window code.
void SelectPlatformForBatch(const TBatchPlan& Plan);

// Without a display and without a run switch there is no window to open and nothing to run:
// carries out "C" (the validation and the benchmark file of Names go), says on Errors that
// the window needs a display and that -B and -V run without one, and returns the exit code
// for a wrong command line, 2.
int RefuseWindowWithoutDisplay(const TBatchPlan& Plan, const TReportFileNames& Names, std::FILE* Errors);

// True on a platform where nobody sees the window or can answer a message box.
bool IsHeadlessPlatform(const QString& PlatformName);

// Prints one line per candidate as its report line arrives: its position in the walk over
// all lists, its name, its precision and the line itself.
class TBatchProgress {
 public:
  TBatchProgress(TReportModel& Report, std::FILE* Stream);

 private:
  void ReportChanged();

  TReportModel& Report;
  std::FILE* Stream;
  int KnownLines;
};
