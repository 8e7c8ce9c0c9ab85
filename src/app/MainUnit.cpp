/*
 * Builds the main window, connects its controls to the session, and carries it from start-up to
 * closing. A click on a run button reaches a handler that gives Runs a job; when the job is over,
 * RunFinished updates report and chart and then acts on the flags EndAfterRun and CloseAfterRun.
 * Shorter actions that may fail, such as saving or printing, run inside Guarded. Batch mode
 * arrives as a posted event and clicks the same buttons a user would. Construction has a fixed
 * order: controls, menus, Runs, handlers, then the session's start.
 */
#include "app/MainUnit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QTabBar>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "app/AboutUnit.h"
#include "app/BatchMode.h"
#include "app/ReportChart.h"
#include "app/ReportView.h"
#include "app/RunStatusBar.h"
#include "app/SelectionRadioGroup.h"
#include "benchmark/BenchmarkAll.h"
#include "benchmark/BenchmarkRuns.h"
#include "benchmark/ResultsTable.h"
#include "numeric/SelectionModel.h"
#include "platform/Files.h"
#include "report/ReportFile.h"
#include "sysinfo/QuorvaneCPUID.h"
#include "sysinfo/SystemInfoUnit.h"
#include "validation/ValidationRuns.h"

namespace {

// The first part of the window title; FormCreate appends the compiler and processor details.
const QString DesignCaption = QStringLiteral("Vemrix Benchmark & Validation Tool for Quorvane Version 2.0.0");

QString FromStd(const std::string& Text) { return QString::fromStdString(Text); }

}  // namespace

// Session is built from Setup.Counter and Setup.Sleep. Members are initialised in the order the
// class declares them, not in the order of this list, so Setup has to be declared before Session.
TMainForm::TMainForm(TMainFormSetup GivenSetup, QWidget* Parent)
    : QMainWindow(Parent),
      Setup(std::move(GivenSetup)),
      ClientArea(new QWidget(this)),
      Session(QueuedView, {Setup.Counter, Setup.Sleep, {}})
{
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(DesignCaption);
  setWindowIcon(ProgramIcon());
  ClientArea->setObjectName(QStringLiteral("ClientArea"));
  // The client area scrolls where the screen is smaller than the drawing (a high scale factor
  // on a small screen), so that the menu and the status bar with Stop stay in sight.
  auto* ClientScroll = new QScrollArea(this);
  ClientScroll->setObjectName(QStringLiteral("ClientScrollArea"));
  ClientScroll->setFrameShape(QFrame::NoFrame);
  // The client area fills a larger window and scrolls only when the window is smaller than its
  // minimum size.
  ClientScroll->setWidgetResizable(true);
  ClientScroll->setWidget(ClientArea);
  setCentralWidget(ClientScroll);

  // CreateMenus, Runs and ConnectHandlers all use these pointers, so the controls must exist
  // first.
  Controls = CreateMainFormControls(*ClientArea, Session.Report());
  StatusBar = new TRunStatusBar(this);
  setStatusBar(StatusBar);
  CreateMenus();
  // RunMenu and StopAction are dereferenced here, and CreateMenus is what sets them, so it has to
  // run before this line.
  Runs.emplace(Controls, *StatusBar, *RunMenu, *StopAction, Session,
               [this](const std::optional<std::string>& Error) { RunFinished(Error); });
  ConnectHandlers();
  FitToScreen(true);
  // Moved to another screen, the window fits that one.
  create();
  // windowHandle() is null until create() has made the native window.
  connect(windowHandle(), &QWindow::screenChanged, this, [this] { FitToScreen(false); });
  // Centres the window. A free area of 1920 x 1040 at the origin has its centre at (959, 519), a
  // window of 838 x 640 at (418, 319), so the window moves to (541, 200).
  if (const QScreen* Screen = QGuiApplication::primaryScreen())
    move(Screen->availableGeometry().center() - rect().center());
  FormCreate();
  AboutForm = new TAboutForm(this);
  // With parameters, as in a batch run, Settings stays empty and nothing is restored or saved;
  // other users of Settings must test it first. Restoring comes after the centring, so that a
  // saved position wins.
  if (Setup.Parameters.empty()) {
    Settings.emplace();
    RestoreSettings();
  }
}

// Sets the smallest window size and, on the first call, the size itself. Suppose the client area
// asks for 838 x 576 and menu and status bar add 46: Needed is 838 x 622. A screen with 1024 x 600
// free leaves 1016 x 560 after the frame, so the minimum becomes 838 x 560 and the client area
// scrolls vertically.
void TMainForm::FitToScreen(bool Initial)
{
  // The whole drawing with the menu and the status bar, as small as the window may be made...
  const QSize Client = ClientArea->minimumSizeHint();
  QSize Needed(std::max(Client.width(), StatusBar->minimumSizeHint().width()),
               Client.height() + menuBar()->sizeHint().height() + StatusBar->sizeHint().height());
  // ...unless the screen is smaller, frame and all: then the client area scrolls.
  QSize Available = Needed;
  // Without a screen Available stays equal to Needed, so nothing is cut down.
  if (const QScreen* Screen = screen()) {
    constexpr QSize FrameAllowance{8, 40};  // a window manager's borders and title bar
    Available = Screen->availableSize() - FrameAllowance;
  }
  setMinimumSize(Needed.boundedTo(Available));
  // Later calls, made when the window changes screens, only shrink a window that is too large
  // there; a size the user chose is otherwise kept.
  if (Initial) {
    resize(Needed.boundedTo(Available));
    ClientArea->resize(Client);  // the scroll area places it when shown; until then, as drawn
  } else if (width() > Available.width() || height() > Available.height()) resize(size().boundedTo(Available));
}

void TMainForm::CreateMenus()
{
  // Each entry clicks its button, so it does what the button does and nothing while the
  // button cannot be clicked.
  const auto AddClick = [this](QMenu* Menu, const QString& Text, QAbstractButton* Button, QKeySequence Keys = {}) {
    QAction* Action = Menu->addAction(Text, Button, &QAbstractButton::click);
    Action->setShortcut(Keys);
    // The keys also work while another window of the program is active, unless a modal dialog
    // blocks this one.
    Action->setShortcutContext(Qt::ApplicationShortcut);
  };
  QMenu* File = menuBar()->addMenu(QStringLiteral("&File"));
  AddClick(File, QStringLiteral("&Save..."), Controls.SaveReportSpeedButton, QKeySequence::Save);
  AddClick(File, QStringLiteral("&Print"), Controls.PrintReportSpeedButton, QKeySequence::Print);
  File->addSeparator();
  // Goes through closeEvent, so quitting during a run asks the same question as closing the
  // window.
  QAction* Quit = File->addAction(QStringLiteral("&Quit"), this, &QWidget::close);
  Quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  QMenu* Run = menuBar()->addMenu(QStringLiteral("&Run"));
  // The texts are copied now, while the buttons still show their idle captions.
  for (QPushButton* Button :
       {Controls.ValidateExtendedButton, Controls.ValidateDoubleButton, Controls.ValidateSingleButton})
    AddClick(Run, Button->text(), Button);
  Run->addSeparator();
  for (QPushButton* Button :
       {Controls.BenchmarkExtendedButton, Controls.BenchmarkDoubleButton, Controls.BenchmarkSingleButton})
    AddClick(Run, Button->text(), Button);
  Run->addSeparator();
  for (QPushButton* Button : {Controls.ValidateAllButton, Controls.BenchmarkAllButton, Controls.BenchTestButton})
    AddClick(Run, Button->text(), Button);
  Run->addSeparator();
  // Runs does not exist yet at this point; the lambda looks it up only when the entry is
  // triggered, and the entry starts disabled.
  StopAction = Run->addAction(QStringLiteral("S&top"), this, [this] { Runs->StopRun(); });
  StopAction->setShortcut(QKeySequence(Qt::Key_Escape));
  StopAction->setEnabled(false);
  RunMenu = Run;

  QMenu* Help = menuBar()->addMenu(QStringLiteral("&Help"));
  AddClick(Help, QStringLiteral("&About"), Controls.AboutSpeedButton, QKeySequence(Qt::Key_F1));
}

// Gives the models in the order of SelectionGroups: precision, rounding, extended, double, single.
// Saving and restoring both use this list, so a choice returns to the group it came from.
std::array<TSelectionModel*, 5> TMainForm::Selections() const
{
  std::array<TSelectionModel*, 5> Models;
  std::ranges::transform(Controls.SelectionGroups(), Models.begin(),
                         [](TSelectionRadioGroup* Group) { return &Group->Selection(); });
  return Models;
}

// Only to be called when Settings holds a value, as the constructor and FormClose ensure for this
// method and SaveSettings.
void TMainForm::RestoreSettings()
{
  Settings->RestoreSelections(Selections());
  // Data that Qt cannot read, an empty array included, leaves the window where the constructor put
  // it.
  restoreGeometry(Settings->Geometry());
}

void TMainForm::SaveSettings()
{
  Settings->SaveSelections(Selections());
  Settings->SetGeometry(saveGeometry());
}

// Runs once, after the controls, the status bar and Runs have been made.
void TMainForm::ConnectHandlers()
{
  connect(Controls.ValidateExtendedButton, &QPushButton::clicked, this, &TMainForm::ValidateExtendedButtonClick);
  connect(Controls.ValidateDoubleButton, &QPushButton::clicked, this, &TMainForm::ValidateDoubleButtonClick);
  connect(Controls.ValidateSingleButton, &QPushButton::clicked, this, &TMainForm::ValidateSingleButtonClick);
  connect(Controls.ValidateAllButton, &QPushButton::clicked, this, &TMainForm::ValidateAllButtonClick);
  connect(Controls.BenchmarkExtendedButton, &QPushButton::clicked, this, &TMainForm::BenchmarkExtendedButtonClick);
  connect(Controls.BenchmarkDoubleButton, &QPushButton::clicked, this, &TMainForm::BenchmarkDoubleButtonClick);
  connect(Controls.BenchmarkSingleButton, &QPushButton::clicked, this, &TMainForm::BenchmarkSingleButtonClick);
  connect(Controls.BenchmarkAllButton, &QPushButton::clicked, this, &TMainForm::BenchmarkAllButtonClick);
  connect(Controls.BenchTestButton, &QPushButton::clicked, this, &TMainForm::BenchTestButtonClick);
  connect(Controls.CleanResultsButton, &QPushButton::clicked, this, &TMainForm::CleanResultsButtonClick);
  connect(Controls.ClearButton, &QPushButton::clicked, this, &TMainForm::ClearButtonClick);
  // Ends in closeEvent, like the Quit entry, so a run in progress is noticed.
  connect(Controls.CloseButton, &QPushButton::clicked, this, &QWidget::close);
  connect(StatusBar, &TRunStatusBar::StopClicked, this, [this] { Runs->StopRun(); });
  connect(Controls.ReportTabs, &QTabBar::currentChanged, this, &TMainForm::ShowReportTab);
  // The tabs from the keyboard, as in a browser or an editor with tabs.
  for (const auto& [Keys, Step] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                                   {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                                   {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                                   {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}})
    connect(new QShortcut(Keys, this), &QShortcut::activated, this, [this, Step] { StepReportTab(Step); });
  connect(Controls.SaveReportSpeedButton, &QToolButton::clicked, this, &TMainForm::SaveReportSpeedButtonClick);
  connect(Controls.PrintReportSpeedButton, &QToolButton::clicked, this, &TMainForm::PrintReportSpeedButtonClick);
  connect(Controls.AboutSpeedButton, &QToolButton::clicked, this, &TMainForm::AboutSpeedButtonClick);
  // A click chooses the item through the selection's handler, whose error is shown.
  for (TSelectionRadioGroup* Group : Controls.SelectionGroups())
    connect(Group, &TSelectionRadioGroup::ItemClicked, this,
            [this, Group](int Index) { Guarded([&] { Group->Selection().Choose(Index); }); });
  // QLineEdit has no clicked signal, so eventFilter watches this field's mouse events instead.
  Controls.MaxSpreadBenchPercentageEdit->installEventFilter(this);
}

// ---- Start-up -----------------------------------------------------------------------------

void TMainForm::FormCreate()
{
  // The session's steps touch no control, so the window's own follow them.
  Session.Start();
  Controls.ReportView->ShowReport();
  // Removes the design text, which is each field's own name, before the window is seen.
  ClearAllEdits();
  Controls.ReportView->SetTabStops();
  // Passing the four texts in one arg() call replaces the markers in a single pass, so a percent
  // sign inside a compiler setting is not taken for another marker.
  setWindowTitle(QStringLiteral("%1   (%2 with %3) (%4 : %5)")
                     .arg(windowTitle(), FromStd(GetCompilerName()), FromStd(GetCompilerSettings()),
                          FromStd(std::string(BenchTargetNames[BenchTarget])), FromStd(GetVendorFeatureText())));
  // Posted, not called: the batch starts from the event loop, when the constructor has finished
  // and AboutForm and the rest exist. Qt deletes the event after delivery.
  if (!Setup.Parameters.empty()) QCoreApplication::postEvent(this, new QEvent(WM_RUN_BATCH));
}

// Looks at direct children only, which covers the display fields and the hidden edits but not an
// edit inside another control.
void TMainForm::ClearAllEdits()
{
  for (QLineEdit* Edit : ClientArea->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) Edit->clear();
}

// ---- Handlers -----------------------------------------------------------------------------

void TMainForm::Guarded(const std::function<void()>& Work)
{
  // Qt does not support exceptions passing through its event loop, so they are caught here and
  // turned into a message.
  try {
    Work();
    Controls.ReportView->ShowReport();
    return;
  } catch (const std::exception& Error) {
    // The report is shown before the message, so the lines written up to the failure are visible
    // while the box waits.
    Controls.ReportView->ShowReport();
    Setup.ShowError(QString::fromLocal8Bit(Error.what()));
  } catch (...) {
    Controls.ReportView->ShowReport();
    Setup.ShowError(QStringLiteral("Unknown error"));
  }
}

// Brings the window up to date after a run, whether it succeeded or not, before any message
// appears or the program ends.
void TMainForm::RunFinished(const std::optional<std::string>& Error)
{
  Controls.ReportView->ShowReport();
  RefreshChart();
  if (Error) Setup.ShowError(QString::fromLocal8Bit(Error->c_str()));
  // The exchange stands first in the condition, so the flag is cleared even when the run failed.
  // The window then stays open, and a later run by hand does not end the program.
  if (std::exchange(EndAfterRun, false) && !Error) Setup.EndProgram(0);
  // Carries out the closing that closeEvent put off while the run was going on.
  if (std::exchange(CloseAfterRun, false)) close();
}

void TMainForm::ShowReportTab(int Tab)
{
  const bool Chart = Tab == 1;
  // The report may have gained lines since the chart was last drawn, so it is refreshed before it
  // is shown.
  if (Chart) RefreshChart();
  Controls.ChartArea->setVisible(Chart);
  Controls.ReportView->setVisible(!Chart);
}

// Moves by Step tabs and wraps round. Ctrl+Shift+Tab comes with Step -1; Qt reports that key as
// Key_Backtab, hence its entry in the shortcut list.
void TMainForm::StepReportTab(int Step)
{
  const int Count = Controls.ReportTabs->count();
  // Adding Count keeps the left side of % from going negative: from tab 0 with Step -1, (0 - 1 +
  // 2) % 2 gives 1. A change of tab calls ShowReportTab at once, so the pane is visible before it
  // gets the focus below.
  Controls.ReportTabs->setCurrentIndex((Controls.ReportTabs->currentIndex() + Step + Count) % Count);
  // The pane shown takes the keys, so that it scrolls with them.
  QWidget* Pane =
      Controls.ReportTabs->currentIndex() == 1 ? static_cast<QWidget*>(Controls.ChartArea) : Controls.ReportView;
  Pane->setFocus(Qt::ShortcutFocusReason);
}

// Draws from a snapshot, since a run on its own thread may add lines in the meantime.
void TMainForm::RefreshChart() { Controls.Chart->ShowData(ReportChartData(Session.Report().Snapshot())); }

// The lambda is the job that Runs carries out on the run's thread. It must leave the controls
// alone and reach the window through Session.Context(), as the other run handlers do.
void TMainForm::ValidateExtendedButtonClick()
{
  Runs->StartRun(TRunButton::ValidateExtended, [this] { ValidateExtended(Session.Context()); });
}
void TMainForm::ValidateDoubleButtonClick()
{
  Runs->StartRun(TRunButton::ValidateDouble, [this] { ValidateDouble(Session.Context()); });
}
void TMainForm::ValidateSingleButtonClick()
{
  Runs->StartRun(TRunButton::ValidateSingle, [this] { ValidateSingle(Session.Context()); });
}
void TMainForm::ValidateAllButtonClick()
{
  // Called through Setup, so whoever builds the window can put another job in its place.
  Runs->StartRun(TRunButton::ValidateAll, [this] { Setup.ValidateAll(Session.Context()); });
}

void TMainForm::BenchmarkExtendedButtonClick()
{
  Runs->StartRun(TRunButton::BenchmarkExtended,
                 [this] { BenchmarkButtonClick(TPrecision::Extended, Session.Context()); });
}
void TMainForm::BenchmarkDoubleButtonClick()
{
  Runs->StartRun(TRunButton::BenchmarkDouble, [this] { BenchmarkButtonClick(TPrecision::Double, Session.Context()); });
}
void TMainForm::BenchmarkSingleButtonClick()
{
  Runs->StartRun(TRunButton::BenchmarkSingle, [this] { BenchmarkButtonClick(TPrecision::Single, Session.Context()); });
}

void TMainForm::BenchmarkAllButtonClick()
{
  // Started by its button (a user's click or batch mode's) the run writes its file section.
  const bool ByButton = sender() != nullptr;
  // ByButton is worked out before the job starts, because sender() is valid only while the slot is
  // being called. A menu entry clicks the button too and so counts as one; a direct call of this
  // method gives false.
  Runs->StartRun(TRunButton::BenchmarkAll, [this, ByButton] { Setup.BenchmarkAll(Session.Context(), ByButton); });
}

void TMainForm::BenchTestButtonClick()
{
  Runs->StartRun(TRunButton::BenchTest, [this] { BenchTest(Session.Context()); });
}
void TMainForm::CleanResultsButtonClick()
{
  // Runs on the window's own thread and therefore takes View directly, where the session was given
  // QueuedView.
  Guarded([this] { CleanResults(Session.Report(), View); });
  RefreshChart();
}

void TMainForm::ClearButtonClick()
{
  // Empties the report and the four benchmark fields. The validation lamp, the runtime and the
  // alignment fields keep what they show.
  Session.Report().Clear();
  Controls.Bench1Edit->clear();
  Controls.Bench2Edit->clear();
  Controls.MaxSpreadBenchPercentageEdit->clear();
  Controls.FunctionNameEdit->clear();
  // No colour means back to the tool tip background the field was created with.
  View.SetMaxSpreadColour(std::nullopt);
  Controls.ReportView->ShowReport();
  RefreshChart();
}

void TMainForm::MaxSpreadBenchPercentageEditClick()
{
  // copy() takes only selected text, so the selection comes first. An empty field leaves the
  // clipboard as it was.
  Controls.MaxSpreadBenchPercentageEdit->selectAll();
  Controls.MaxSpreadBenchPercentageEdit->copy();
}

void TMainForm::SaveReportSpeedButtonClick()
{
  Guarded([this] {
    // Without Settings there is no remembered folder, and an empty string is passed for it.
    const QString Folder = SaveDialogFolder(Settings ? Settings->LastSaveFolder() : QString(),
                                            QString::fromLocal8Bit(ExecutableDirectory()), QDir::currentPath());
    const std::optional<QString> FileName =
        Setup.Output->ChooseSaveFileName(this, Folder, QString::fromLocal8Bit(ResultsFileName()));
    // The user cancelled: this leaves the lambda only, and nothing is written or remembered.
    if (!FileName) return;
    ReplaceFile(QFile::encodeName(*FileName).toStdString(), JoinLinesCrLf(Session.Report().AllLines()));
    // Comes after the writing, so a folder where ReplaceFile threw is not remembered.
    if (Settings) Settings->SetLastSaveFolder(QFileInfo(*FileName).absolutePath());
  });
}

void TMainForm::PrintReportSpeedButtonClick()
{
  Guarded([this] {
    const std::unique_ptr<QPrinter> Printer = Setup.Output->CurrentPrinter();
    Printer->setDocName(QLatin1String(PrintedReportTitle));
    Controls.ReportView->PrintReport(*Printer);
    // The exception goes to Guarded, which shows its text; the success message below is then
    // skipped.
    if (Printer->printerState() == QPrinter::Error) throw std::runtime_error("The report could not be printed.");
    // Printing shows nothing of its own; the user learns where the pages went.
    const QString Destination =
        Printer->outputFileName().isEmpty() ? Printer->printerName() : Printer->outputFileName();
    // Names the file when the printer writes to one, otherwise the printer, and disappears after
    // 10 seconds.
    StatusBar->showMessage(QStringLiteral("The report was printed to %1.").arg(Destination), 10000);
  });
}

void TMainForm::AboutSpeedButtonClick() { AboutForm->exec(); }

void TMainForm::FormClose()
{
  // Saves before the session is closed, and only when the program was started without parameters.
  if (Settings) SaveSettings();
  Session.Close();
}

void TMainForm::WMRunBatch()
{
  const TBatchPlan Plan = PlanBatch(Setup.Parameters);
  // Old report files go before the run starts, so the run cannot lose its own output to this step.
  if (Plan.DeleteReportFiles) DeleteReportFiles(Session.FileNames(), stderr);
  QPushButton* Run = Plan.Run == TBatchRun::BenchmarkAll  ? Controls.BenchmarkAllButton
                     : Plan.Run == TBatchRun::ValidateAll ? Controls.ValidateAllButton
                                                          : nullptr;
  // Parameters that ask for neither run end the batch here, before the window is shown by this
  // method.
  if (!Run) return;

  show();
  // The window paints completely while no user input can start anything.
  setEnabled(false);
  QCoreApplication::processEvents();
  // Needed before the click below: a button in a disabled window is disabled too, and click()
  // would do nothing.
  setEnabled(true);

  // The program ends when the run does; a run that could not write its report leaves the
  // window open, as an interactive run does.
  EndAfterRun = true;
  // EndAfterRun is already set, so RunFinished finds it however soon the run ends.
  Run->click();
}

// ---- Window events ------------------------------------------------------------------------

bool TMainForm::event(QEvent* Event)
{
  if (Event->type() != WM_RUN_BATCH) return QMainWindow::event(Event);
  // Guarded turns an error in the parameters or in deleting files into a message.
  Guarded([this] { WMRunBatch(); });
  return true;
}

bool TMainForm::eventFilter(QObject* Watched, QEvent* Event)
{
  // The type is tested before the cast, as only mouse events may be read as QMouseEvent. The event
  // is passed on afterwards, so the field still handles it itself.
  if (Watched == Controls.MaxSpreadBenchPercentageEdit && Event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton)
    MaxSpreadBenchPercentageEditClick();
  return QMainWindow::eventFilter(Watched, Event);
}

void TMainForm::closeEvent(QCloseEvent* Event)
{
  if (Runs->IsRunning()) {
    // Refused first, so each early return below leaves the window open; accept() at the end
    // reverses it.
    Event->ignore();
    if (!Setup.ConfirmCloseDuringRun()) return;
    // The run may have ended while the question was open; then the window closes now.
    if (Runs->IsRunning()) {
      // The run ends at its next candidate, and the window closes then.
      CloseAfterRun = true;
      Runs->StopBeforeClose();
      return;
    }
  }
  // Reached only with no run going on, so the session is not closed under a running job.
  FormClose();
  Event->accept();
}
