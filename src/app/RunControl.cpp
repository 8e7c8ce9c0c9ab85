#include "app/RunControl.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <utility>

#include "app/RunStatusBar.h"
#include "app/SelectionRadioGroup.h"
#include "benchmark/BenchmarkAll.h"
#include "candidates/CandidateRegistry.h"
#include "numeric/SelectionModel.h"
#include "platform/X87State.h"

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
}

TRunControl::~TRunControl() { StopWanted = true; }

void TRunControl::StartRun(TRunButton Run, std::function<void()> Job)
{
  if (Running) return;
  Running = true;
  StopWanted = false;
  SetRunControlsEnabled(false);
  const bool Stoppable =
      Run == TRunButton::ValidateAll || Run == TRunButton::BenchmarkAll || Run == TRunButton::BenchTest;
  const int AllCandidates = FunctionSelection(TPrecision::Extended).Count() +
                            FunctionSelection(TPrecision::Double).Count() +
                            FunctionSelection(TPrecision::Single).Count();
  const int Candidates = Run == TRunButton::BenchTest ? (BenchTestRepeats + 1) * AllCandidates
                         : Stoppable                  ? AllCandidates
                                                      : 1;
  // Each candidate adds its line to the report, so the lines added count the candidates done.
  const int LinesBefore = int(Session.Report().Snapshot().size());
  StatusBar.ShowRun(QLatin1String(IdleCaption(Run)), Candidates, Stoppable,
                    [this, LinesBefore] { return int(Session.Report().Snapshot().size()) - LinesBefore; });
  // The user's MXCSR is this thread's; the worker takes it on before the run.
  Worker.Start(std::move(Job), GetMxcsr(), [this](const std::optional<std::string>& Error) { RunFinished(Error); });
}

void TRunControl::RunFinished(const std::optional<std::string>& Error)
{
  Running = false;
  StatusBar.ShowIdle();
  SetRunControlsEnabled(true);
  Finished(Error);
}

void TRunControl::SetRunControlsEnabled(bool Enabled)
{
  for (TRunButton Run : {TRunButton::ValidateExtended, TRunButton::ValidateDouble, TRunButton::ValidateSingle,
                         TRunButton::ValidateAll, TRunButton::BenchmarkExtended, TRunButton::BenchmarkDouble,
                         TRunButton::BenchmarkSingle, TRunButton::BenchmarkAll, TRunButton::BenchTest})
    Controls.RunButton(Run)->setEnabled(Enabled);
  // What changes the report or the selections waits for the run's end as well.
  Controls.ClearButton->setEnabled(Enabled);
  Controls.CleanResultsButton->setEnabled(Enabled);
  for (TSelectionRadioGroup* Group : Controls.SelectionGroups()) Group->setEnabled(Enabled);
  for (QAction* Entry : RunMenu.actions()) Entry->setEnabled(Entry == &StopAction ? !Enabled : Enabled);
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
  if (StatusBar.StopButton()->isEnabled()) StatusBar.ShowStopping();
}
