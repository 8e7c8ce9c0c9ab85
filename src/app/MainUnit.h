// The main window: it creates its controls, starts the session and holds the thin handlers
// that call the validation and benchmark logic, batch mode's among them.
#pragma once

#include <QEvent>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "app/MainFormControls.h"
#include "app/MainFormRunView.h"
#include "app/MainFormSetup.h"
#include "session/Session.h"

class TAboutForm;

// Posted to the main window at creation when the command line has parameters.
inline constexpr QEvent::Type WM_RUN_BATCH = static_cast<QEvent::Type>(QEvent::User + 1);

class TMainForm : public QWidget {
  Q_OBJECT

 public:
  // Runs the start-up steps; raises the error that stopped them.
  explicit TMainForm(TMainFormSetup Setup, QWidget* Parent = nullptr);

  TReportModel& Report() { return Session.Report(); }
  TRunView& RunView() { return View; }
  const std::string& ValidationFileName() const { return Session.FileNames().Validation; }
  const std::string& BenchmarkFileName() const { return Session.FileNames().Benchmark; }
  const std::string& ResultsFileName() const { return Session.FileNames().Results; }
  const std::vector<std::string>& ReportFileLines() const { return Session.ReportFileLines(); }

 protected:
  bool event(QEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  void ConnectHandlers();
  void FormCreate();
  void ClearAllEdits();

  // Runs a handler's work; whatever it raises is shown, and the window stays usable.
  void Guarded(const std::function<void()>& Work);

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
  TMainFormControls Controls;
  TMainFormRunView View{*this, Controls};
  TSession Session;
  int ErrorsShown = 0;
  TAboutForm* AboutForm = nullptr;
};
