// The window's runs: one at a time on the worker thread, the run controls disabled while it
// goes on, its progress over its candidates in the status bar, and the stop request the
// all-candidates runs read between candidates.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "app/MainFormControls.h"
#include "app/RunWorker.h"
#include "session/Session.h"

class QAction;
class QMenu;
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

  TMainFormControls& Controls;
  TRunStatusBar& StatusBar;
  QMenu& RunMenu;
  QAction& StopAction;
  TSession& Session;
  TFinished Finished;
  bool Running = false;
  // Read by the run on the worker thread between candidates.
  std::atomic<bool> StopWanted = false;
  // Last, so that it is gone, its run waited for, before what the run works on.
  TRunWorker Worker;
};
