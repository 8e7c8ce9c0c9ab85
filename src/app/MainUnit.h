// The main window: it creates its controls, starts the session and holds the thin handlers
// that call the validation and benchmark logic, batch mode's among them.
#pragma once

#include <QEvent>
#include <QMainWindow>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/MainFormControls.h"
#include "app/MainFormRunView.h"
#include "app/MainFormSetup.h"
#include "app/QueuedRunView.h"
#include "app/RunControl.h"
#include "app/WindowSettings.h"
#include "session/Session.h"

class QAction;
class QMenu;
class TAboutForm;
class TRunStatusBar;
class TSelectionModel;

// Posted to the main window at creation when the command line has parameters.
inline constexpr QEvent::Type WM_RUN_BATCH = static_cast<QEvent::Type>(QEvent::User + 1);

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  // Runs the start-up steps; raises the error that stopped them.
  explicit TMainForm(TMainFormSetup Setup, QWidget* Parent = nullptr);
  bool IsRunning() const { return Runs->IsRunning(); }

  TReportModel& Report() { return Session.Report(); }
  TRunView& RunView() { return View; }
  TRunContext& RunContext() { return Session.Context(); }
  const std::string& ValidationFileName() const { return Session.FileNames().Validation; }
  const std::string& BenchmarkFileName() const { return Session.FileNames().Benchmark; }
  const std::string& ResultsFileName() const { return Session.FileNames().Results; }
  const std::vector<std::string>& ReportFileLines() const { return Session.ReportFileLines(); }

 protected:
  bool event(QEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

 private:
  // The window's smallest size, and at first its size: the drawing's, or the screen's where
  // that is smaller. Later calls only shrink a window larger than its screen.
  void FitToScreen(bool Initial);
  void CreateMenus();
  void ConnectHandlers();
  std::array<TSelectionModel*, 5> Selections() const;
  void RestoreSettings();
  void SaveSettings();
  void FormCreate();
  void ClearAllEdits();

  // Runs a handler's work; whatever it raises is shown, and the window stays usable.
  void Guarded(const std::function<void()>& Work);
  // What a run raised is shown once it has ended.
  void RunFinished(const std::optional<std::string>& Error);
  // Tab 0 shows the report, tab 1 its chart.
  void ShowReportTab(int Tab);
  // The next tab (Step 1) or the one before (-1), round, with the focus in its pane.
  void StepReportTab(int Step);
  void RefreshChart();

  // Handlers
  void ValidateExtendedButtonClick();
  void ValidateDoubleButtonClick();
  void ValidateSingleButtonClick();
  void ValidateAllButtonClick();
  void BenchmarkExtendedButtonClick();
  void BenchmarkDoubleButtonClick();
  void BenchmarkSingleButtonClick();
  void BenchmarkAllButtonClick();
  void BenchTestButtonClick();
  void CleanResultsButtonClick();
  void ClearButtonClick();
  void MaxSpreadBenchPercentageEditClick();
  void SaveReportSpeedButtonClick();
  void PrintReportSpeedButtonClick();
  void AboutSpeedButtonClick();
  void FormClose();
  void WMRunBatch();

  TMainFormSetup Setup;
  // The client area the controls were drawn on, between the menu bar and the status bar.
  QWidget* ClientArea;
  TMainFormControls Controls;
  TMainFormRunView View{*this, Controls};
  // The runs show their progress through this from the worker thread.
  TQueuedRunView QueuedView{*this, View};
  TSession Session;
  TAboutForm* AboutForm = nullptr;
  // Only an interactive session reads and keeps settings: a batch run starts as the program
  // always starts, so that its scores do not depend on what a user left chosen.
  std::optional<TWindowSettings> Settings;
  TRunStatusBar* StatusBar = nullptr;
  QMenu* RunMenu = nullptr;
  QAction* StopAction = nullptr;
  bool EndAfterRun = false;    // a batch run ends the program when it ends without error
  bool CloseAfterRun = false;  // Close during a run closes once the run has stopped
  // Last, so that it is gone, its run waited for, before what the run works on; made once
  // the controls, the status bar and the menus it enables exist.
  std::optional<TRunControl> Runs;
};
