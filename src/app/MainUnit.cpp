#include "app/MainUnit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <stdexcept>

#include "app/AboutUnit.h"
#include "app/ReportView.h"
#include "app/SelectionRadioGroup.h"
#include "benchmark/BenchmarkAll.h"
#include "benchmark/BenchmarkRuns.h"
#include "benchmark/ResultsTable.h"
#include "platform/Files.h"
#include "report/ReportFile.h"
#include "sysinfo/QuorvaneCPUID.h"
#include "sysinfo/SystemInfoUnit.h"
#include "validation/ValidationRuns.h"

namespace {

const QString DesignCaption = QStringLiteral("Vemrix Benchmark & Validation Tool for Quorvane Version 2.0.0");

QString FromStd(const std::string& Text) { return QString::fromStdString(Text); }

}  // namespace

TMainForm::TMainForm(TMainFormSetup GivenSetup, QWidget* Parent)
    : QWidget(Parent), Setup(std::move(GivenSetup)), Session(View, {Setup.Counter, Setup.Sleep, {}})
{
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(DesignCaption);
  setWindowIcon(ProgramIcon());
  resize(838, 576);
  if (const QScreen* Screen = QGuiApplication::primaryScreen())
    move(Screen->availableGeometry().center() - rect().center());

  Controls = CreateMainFormControls(*this, Session.Report());
  ConnectHandlers();
  FormCreate();
  AboutForm = new TAboutForm(this);
}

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
  connect(Controls.CloseButton, &QPushButton::clicked, this, &QWidget::close);
  connect(Controls.SaveReportSpeedButton, &QToolButton::clicked, this, &TMainForm::SaveReportSpeedButtonClick);
  connect(Controls.PrintReportSpeedButton, &QToolButton::clicked, this, &TMainForm::PrintReportSpeedButtonClick);
  connect(Controls.AboutSpeedButton, &QToolButton::clicked, this, &TMainForm::AboutSpeedButtonClick);
  // A click chooses the item through the selection's handler, whose error is shown.
  for (TSelectionRadioGroup* Group : Controls.SelectionGroups())
    connect(Group, &TSelectionRadioGroup::ItemClicked, this,
            [this, Group](int Index) { Guarded([&] { Group->Selection().Choose(Index); }); });
  Controls.MaxSpreadBenchPercentageEdit->installEventFilter(this);
}

// ---- Start-up -----------------------------------------------------------------------------

void TMainForm::FormCreate()
{
  // The session's steps touch no control, so the window's own follow them.
  Session.Start();
  Controls.ReportView->ShowReport();
  ClearAllEdits();
  Controls.ReportView->SetTabStops();
  setWindowTitle(QStringLiteral("%1   (%2 with %3) (%4 : %5)")
                     .arg(windowTitle(), FromStd(GetCompilerName()), FromStd(GetCompilerSettings()),
                          FromStd(std::string(BenchTargetNames[BenchTarget])), FromStd(GetVendorFeatureText())));
  if (!Setup.Parameters.empty()) QCoreApplication::postEvent(this, new QEvent(WM_RUN_BATCH));
}

void TMainForm::ClearAllEdits()
{
  for (QLineEdit* Edit : findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) Edit->clear();
}

// ---- Handlers -----------------------------------------------------------------------------

void TMainForm::Guarded(const std::function<void()>& Work)
{
  try {
    Work();
    Controls.ReportView->ShowReport();
    return;
  } catch (const std::exception& Error) {
    ++ErrorsShown;
    Controls.ReportView->ShowReport();
    Setup.ShowError(QString::fromLocal8Bit(Error.what()));
  } catch (...) {
    ++ErrorsShown;
    Controls.ReportView->ShowReport();
    Setup.ShowError(QStringLiteral("Unknown error"));
  }
}

void TMainForm::ValidateExtendedButtonClick()
{
  Guarded([this] { ValidateExtended(Session.Context()); });
}
void TMainForm::ValidateDoubleButtonClick()
{
  Guarded([this] { ValidateDouble(Session.Context()); });
}
void TMainForm::ValidateSingleButtonClick()
{
  Guarded([this] { ValidateSingle(Session.Context()); });
}
void TMainForm::ValidateAllButtonClick()
{
  Guarded([this] { Setup.ValidateAll(Session.Context()); });
}

void TMainForm::BenchmarkExtendedButtonClick()
{
  Guarded([this] { BenchmarkButtonClick(TPrecision::Extended, Session.Context()); });
}
void TMainForm::BenchmarkDoubleButtonClick()
{
  Guarded([this] { BenchmarkButtonClick(TPrecision::Double, Session.Context()); });
}
void TMainForm::BenchmarkSingleButtonClick()
{
  Guarded([this] { BenchmarkButtonClick(TPrecision::Single, Session.Context()); });
}

void TMainForm::BenchmarkAllButtonClick()
{
  // Started by its button (a user's click or batch mode's) the run writes its file section.
  const bool ByButton = sender() != nullptr;
  Guarded([this, ByButton] { Setup.BenchmarkAll(Session.Context(), ByButton); });
}

void TMainForm::BenchTestButtonClick()
{
  Guarded([this] { BenchTest(Session.Context()); });
}
void TMainForm::CleanResultsButtonClick()
{
  Guarded([this] { CleanResults(Session.Report(), View); });
}

void TMainForm::ClearButtonClick()
{
  Session.Report().Clear();
  Controls.Bench1Edit->clear();
  Controls.Bench2Edit->clear();
  Controls.MaxSpreadBenchPercentageEdit->clear();
  Controls.FunctionNameEdit->clear();
  View.SetMaxSpreadColour(std::nullopt);
  Controls.ReportView->ShowReport();
}

void TMainForm::MaxSpreadBenchPercentageEditClick()
{
  Controls.MaxSpreadBenchPercentageEdit->selectAll();
  Controls.MaxSpreadBenchPercentageEdit->copy();
}

void TMainForm::SaveReportSpeedButtonClick()
{
  Guarded([this] {
    const std::optional<QString> FileName = Setup.Output->ChooseSaveFileName(
        this, QString::fromLocal8Bit(ExecutableDirectory()), QString::fromLocal8Bit(ResultsFileName()));
    if (!FileName) return;
    ReplaceFile(QFile::encodeName(*FileName).toStdString(), JoinLinesCrLf(Session.Report().AllLines()));
  });
}

void TMainForm::PrintReportSpeedButtonClick()
{
  Guarded([this] {
    const std::unique_ptr<QPrinter> Printer = Setup.Output->CurrentPrinter();
    Printer->setDocName(QLatin1String(PrintedReportTitle));
    Controls.ReportView->PrintReport(*Printer);
    if (Printer->printerState() == QPrinter::Error) throw std::runtime_error("The report could not be printed.");
  });
}

void TMainForm::AboutSpeedButtonClick() { AboutForm->exec(); }

void TMainForm::FormClose() { Session.Close(); }

void TMainForm::WMRunBatch()
{
  const TBatchPlan Plan = PlanBatch(Setup.Parameters);
  if (Plan.DeleteReportFiles) {
    DeleteFileIfExists(ValidationFileName());
    DeleteFileIfExists(BenchmarkFileName());
  }
  QPushButton* Run = Plan.Run == TBatchRun::BenchmarkAll  ? Controls.BenchmarkAllButton
                     : Plan.Run == TBatchRun::ValidateAll ? Controls.ValidateAllButton
                                                          : nullptr;
  if (!Run) return;

  show();
  // The window paints completely while no user input can start anything.
  setEnabled(false);
  QCoreApplication::processEvents();
  setEnabled(true);

  const int ErrorsBefore = ErrorsShown;
  Run->click();
  // A run that could not write its report leaves the window open, as an interactive run does.
  if (ErrorsShown == ErrorsBefore) Setup.EndProgram(0);
}

// ---- Window events ------------------------------------------------------------------------

bool TMainForm::event(QEvent* Event)
{
  if (Event->type() != WM_RUN_BATCH) return QWidget::event(Event);
  Guarded([this] { WMRunBatch(); });
  return true;
}

bool TMainForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == Controls.MaxSpreadBenchPercentageEdit && Event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton)
    MaxSpreadBenchPercentageEditClick();
  return QWidget::eventFilter(Watched, Event);
}

void TMainForm::closeEvent(QCloseEvent* Event)
{
  FormClose();
  Event->accept();
}

void TMainForm::resizeEvent(QResizeEvent* Event)
{
  Controls.ToolPanel->setGeometry(0, 0, width(), 41);  // the panel is aligned to the top
  QWidget::resizeEvent(Event);
}
