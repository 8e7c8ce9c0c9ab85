// The window's runs: one at a time on the worker thread, the run controls disabled while it
// goes on, its progress over its candidates in the status bar with the candidate in progress
// and why a validation failed, and the stop request the all-candidates runs read between
// candidates.
#pragma once

#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/MainFormControls.h"
#include "app/RunWorker.h"
#include "session/Session.h"

class QAction;
class QMenu;
class QWidget;
class TReportEntry;
class TRunStatusBar;

class TRunControl {
 public:
  // Follows each run on the window's thread, after the run controls are enabled again; what
  // the run raised is given as its message.
  using TFinished = std::function<void(const std::optional<std::string>& Error)>;

  TRunControl(TMainFormControls& Controls, TRunStatusBar& StatusBar, QMenu& RunMenu, QAction& StopAction,
              TSession& Session, TFinished Finished);
  // A run still going on is asked to stop, and waited for.
  ~TRunControl();

  bool IsRunning() const { return Running; }
  // Starts Job on the worker thread with the run controls disabled until it ends. Nothing
  // happens while another run goes on.
  void StartRun(TRunButton Run, std::function<void()> Job);
  // The all-candidates runs end at their next candidate and write no file section.
  void StopRun();
  // Whatever runs is asked to end at its next candidate: the window is closing.
  void StopBeforeClose();

 private:
  void RunFinished(const std::optional<std::string>& Error);
  void SetRunControlsEnabled(bool Enabled);
  // Called on the worker thread with each line the run appends; a failed validation's
  // reason goes to the lamp and the status bar.
  void LineAppended(const TReportEntry& Appended);

  TMainFormControls& Controls;
  TRunStatusBar& StatusBar;
  QMenu& RunMenu;
  QAction& StopAction;
  TSession& Session;
  TFinished Finished;
  bool Running = false;
  bool Stoppable = false;
  // The run's candidates in their order, "<name> <precision>", and the report's length when
  // it started: each candidate adds one line. Set before the run starts, read by it.
  std::vector<QString> Candidates;
  int LinesBefore = 0;
  // Where the focus was when the run disabled it, to have it back at the end.
  QPointer<QWidget> FocusBeforeRun;
  // Read by the run on the worker thread between candidates.
  std::atomic<bool> StopWanted = false;
  // Last, so that it is gone, its run waited for, before what the run works on.
  TRunWorker Worker;
};
