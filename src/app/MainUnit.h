// The main window: every control the user sees, the start-up steps, batch mode, and the thin
// handlers that call the validation and benchmark logic. It is the run view the logic shows
// its progress through.
#pragma once

#include <QEvent>
#include <QStringList>
#include <QTextBlockFormat>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ReportOutput.h"
#include "platform/PerformanceCounter.h"
#include "report/ReportModel.h"
#include "report/RunContext.h"
#include "report/RunView.h"
#include "session/BatchPlan.h"
#include "session/Session.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QToolButton;
class TAboutForm;
class TSelectionModel;

// Posted to the main window at creation when the command line has parameters.
inline constexpr QEvent::Type WM_RUN_BATCH = static_cast<QEvent::Type>(QEvent::User + 1);

// What the window needs from its surroundings; tests replace the parts they must control.
struct TMainFormSetup {
  // The command line's parameters, without the program name.
  TParameters Parameters;
  // Shows an error that a handler did not turn into a report line; a message box by default.
  std::function<void(const QString& Message)> ShowError;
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

class TMainForm : public QWidget, public TRunView {
  Q_OBJECT

 public:
  // Runs the start-up steps; raises the error that stopped them.
  explicit TMainForm(TMainFormSetup Setup, QWidget* Parent = nullptr);

  TReportModel& Report() { return Session.Report(); }
  const std::string& ValidationFileName() const { return Session.FileNames().Validation; }
  const std::string& BenchmarkFileName() const { return Session.FileNames().Benchmark; }
  const std::string& ResultsFileName() const { return Session.FileNames().Results; }
  const std::vector<std::string>& ReportFileLines() const { return Session.ReportFileLines(); }

  // TRunView
  void RepaintNow() override;
  void SetButtonCaption(TRunButton Button, const std::string& Caption) override;
  void SetLampColour(TColour Colour) override;
  void SetRuntimeText(const std::string& Text) override;
  void SetSummaryText(TSummaryField Field, const std::string& Text) override;
  void SetMaxSpreadColour(std::optional<TColour> Colour) override;

 protected:
  bool event(QEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  void CreateControls();
  void ConnectHandlers();
  void FormCreate();
  void ClearAllEdits();
  void SetReportTabStops();
  void ApplyReportParagraphs();

  QLabel* CreateLabel(const char* Name, int Left, int Top, const char* Caption);
  QPushButton* CreateButton(const char* Name, QRect Geometry, const QString& Caption);
  QLineEdit* CreateDisplayField(const char* Name, QRect Geometry, Qt::FocusPolicy Focus = Qt::ClickFocus);
  QLineEdit* CreateHiddenEdit(const char* Name, QRect Geometry);
  QGroupBox* CreateRadioGroup(const char* Name, QRect Geometry, const QString& Caption,
                              TSelectionModel& Selection);
  QToolButton* CreateSpeedButton(const char* Name, int Left, const QIcon& Icon, const QString& Hint);

  // Runs a handler's work; whatever it raises is shown, and the window stays usable.
  void Guarded(const std::function<void()>& Work);
  // Puts the report's lines into the report control when they have changed.
  void ShowReport();
  void ReportChanged();
  void SetBackground(QLineEdit* Field, const QColor& Colour);
  void ShowText(QLineEdit* Field, const std::string& Text);
  QPushButton* ButtonOf(TRunButton Button) const;
  QLineEdit* FieldOf(TSummaryField Field) const;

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
  TSession Session;
  // The paragraph format of the report control's lines: the five tab stops.
  QTextBlockFormat ReportParagraphs;
  bool ReportStale = false;
  int ErrorsShown = 0;

  QWidget* Panel1;
  QToolButton* SaveReportSpeedButton;
  QToolButton* PrintReportSpeedButton;
  QToolButton* AboutSpeedButton;
  QPushButton* ValidateExtendedButton;
  QPushButton* ValidateDoubleButton;
  QPushButton* ValidateSingleButton;
  QPushButton* BenchmarkExtendedButton;
  QPushButton* BenchmarkDoubleButton;
  QPushButton* BenchmarkSingleButton;
  QPushButton* ClearButton;
  QPushButton* ValidateAllButton;
  QPushButton* BenchmarkAllButton;
  QPushButton* BenchTestButton;
  QPushButton* CleanResultsButton;
  QPushButton* BitBtn1;
  QLineEdit* ValidationEdit;
  QLineEdit* RuntimeEdit;
  QLineEdit* Bench1Edit;
  QLineEdit* Bench2Edit;
  QLineEdit* MaxSpreadBenchPercentageEdit;
  QLineEdit* FunctionNameEdit;
  QLineEdit* AlignMaxSpreadBenchPercentageEdit;
  QLineEdit* AlignFunctionName1Edit;
  QLineEdit* AlignFunctionName2Edit;
  QTextEdit* ReportRichEdit;
  TAboutForm* AboutForm;
};

// The look every window of the program shares: Qt's Fusion style and a font at which every
// caption fits the stated geometry.
void ApplyProgramLook();
