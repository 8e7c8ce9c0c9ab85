#include "app/RunControl.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <utility>

#include "app/ReportView.h"
#include "app/RunStatusBar.h"
#include "app/SelectionRadioGroup.h"
#include "benchmark/BenchmarkAll.h"
#include "candidates/CandidateRegistry.h"
#include "numeric/SelectionModel.h"
#include "platform/X87State.h"

namespace {

// "<name> <precision>", as the status bar names a candidate.
QString CandidateText(const std::string& Name, TPrecision Precision)
{
  return QStringLiteral("%1 %2").arg(QString::fromStdString(Name), QLatin1String(PrecisionWord(Precision)));
}

// The candidates Run goes through, in the order it takes them.
std::vector<QString> CandidatesOf(TRunButton Run)
{
  std::vector<QString> Candidates;
  const auto Selected = [&](TPrecision Precision) {
    Candidates.push_back(CandidateText(FunctionSelection(Precision).SelectedText(), Precision));
  };
  const auto Every = [&] {
    for (TPrecision Precision : AllPrecisions)
      for (int Index = 0; Index < FunctionSelection(Precision).Count(); ++Index)
        Candidates.push_back(CandidateText(FunctionSelection(Precision).Items()[Index], Precision));
  };
  if (const std::optional<TPrecision> Precision = ButtonPrecision(Run)) Selected(*Precision);
  else if (Run == TRunButton::BenchTest)
    for (int Repeat = 0; Repeat <= BenchTestRepeats; ++Repeat) Every();
  else Every();
  return Candidates;
}

}  // namespace

TRunControl::TRunControl(TMainFormControls& Controls, TRunStatusBar& StatusBar, QMenu& RunMenu, QAction& StopAction,
                         TSession& Session, TFinished Finished)
    : Controls(Controls),
      StatusBar(StatusBar),
      RunMenu(RunMenu),
      StopAction(StopAction),
      Session(Session),
      Finished(std::move(Finished))
{
  Session.Context().StopRequested = [this] { return StopWanted.load(); };
  Session.Report().AddAppendObserver([this](const TReportEntry& Appended) { LineAppended(Appended); });
}

TRunControl::~TRunControl() { StopWanted = true; }

void TRunControl::StartRun(TRunButton Run, std::function<void()> Job)
{
  if (Running) return;
  Running = true;
  StopWanted = false;
  // Only the all-candidates runs look for a stop request, between their candidates.
  Stoppable = Run == TRunButton::ValidateAll || Run == TRunButton::BenchmarkAll || Run == TRunButton::BenchTest;
  Candidates = CandidatesOf(Run);
  LinesBefore = Session.Report().Count();
  FocusBeforeRun = QApplication::focusWidget();
  SetRunControlsEnabled(false);
  // A disabled control passes the focus on down the Tab order, which would land in a display
  // field: the report, which the run fills, takes it instead.
  if (FocusBeforeRun && !FocusBeforeRun->isEnabled()) Controls.ReportView->setFocus(Qt::OtherFocusReason);
  StatusBar.ShowRun(QLatin1String(IdleCaption(Run)), Candidates, Stoppable,
                    [this] { return Session.Report().Count() - LinesBefore; });
  // The user's MXCSR is this thread's; the worker takes it on before the run.
  Worker.Start(std::move(Job), GetMxcsr(), [this](const std::optional<std::string>& Error) { RunFinished(Error); });
}

void TRunControl::LineAppended(const TReportEntry& Appended)
{
  const TReportLine* Line = Appended.Record();
  if (!Line || !Line->Reason) return;
  const QString Text =
      CandidateText(Line->Name, Line->Precision) + QStringLiteral(": ") + QString::fromStdString(Line->Reason->Text());
  QMetaObject::invokeMethod(
      &StatusBar,
      [this, Text] {
        Controls.ValidationEdit->setToolTip(Text);
        StatusBar.ShowValidationFailure(Text);
      },
      Qt::QueuedConnection);
}

void TRunControl::RunFinished(const std::optional<std::string>& Error)
{
  Running = false;
  StatusBar.ShowIdle();
  SetRunControlsEnabled(true);
  if (FocusBeforeRun && FocusBeforeRun->isEnabled() && QApplication::focusWidget() == Controls.ReportView)
    FocusBeforeRun->setFocus(Qt::OtherFocusReason);
  Finished(Error);
}

void TRunControl::SetRunControlsEnabled(bool Enabled)
{
  for (TRunButton Run : AllRunButtons) Controls.RunButton(Run)->setEnabled(Enabled);
  // What changes the report or the selections waits for the run's end as well.
  Controls.ClearButton->setEnabled(Enabled);
  Controls.CleanResultsButton->setEnabled(Enabled);
  for (TSelectionRadioGroup* Group : Controls.SelectionGroups()) Group->setEnabled(Enabled);
  for (QAction* Entry : RunMenu.actions()) Entry->setEnabled(Entry == &StopAction ? !Enabled && Stoppable : Enabled);
}

void TRunControl::StopRun()
{
  if (!Running || !StatusBar.StopButton()->isEnabled()) return;
  StopWanted = true;
  StatusBar.ShowStopping();
}

void TRunControl::StopBeforeClose()
{
  StopWanted = true;
  // A single run ends with its candidate anyway; the user learns that the window waits for it.
  StatusBar.ShowStopping();
}
