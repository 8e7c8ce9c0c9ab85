// Batch mode: the command-line switches that make the tool run one all-candidates job
// unattended, and the progress a run without a display prints so that a user on a server
// sees it move.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdio>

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

// Before the application object exists: when a run switch is given and there is no display
// (neither DISPLAY nor WAYLAND_DISPLAY) and no platform was asked for, choose Qt's offscreen
// platform, so that the batch runs on a server through the very same window code.
void SelectPlatformForBatch(const TBatchPlan& Plan);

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
