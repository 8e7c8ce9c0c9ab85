/*
 * Drives the status bar's two states, a run going on and idle. ShowRun stores the run's name,
 * candidates and count callback, then starts a timer that calls ShowProgress; that method asks the
 * callback how far the run is and rebuilds the text, the bar and the time left from it.
 * ShowStopping changes the stored name, so later refreshes carry the notice, and ShowIdle stops
 * the timer and drops the callback.
 */
#include "app/RunStatusBar.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <utility>

// Finished must be above zero, since it divides. With 2 of 5 done at 8000 ms the pace is 4000: at
// 9000 ms this gives 12000 - 1000 = 11000, and at 15000 ms the floor of 2 * 4000 = 8000 holds
// instead of 5000.
qint64 EstimatedMsLeft(int Finished, int Count, qint64 FinishedAtMs, qint64 NowMs)
{
  const qint64 Pace = FinishedAtMs / Finished;
  return std::max(Pace * (Count - Finished) - (NowMs - FinishedAtMs), Pace * (Count - Finished - 1));
}

TRunStatusBar::TRunStatusBar(QWidget* Parent)
    : QStatusBar(Parent),
      RunName(new QLabel(this)),
      Failure(new QLabel(this)),
      Progress(new QProgressBar(this)),
      Stop(new QPushButton(this))
{
  setObjectName(QStringLiteral("RunStatusBar"));
  RunName->setObjectName(QStringLiteral("RunNameLabel"));
  Failure->setObjectName(QStringLiteral("ValidationFailureLabel"));
  // Long texts are cut at the bar's end, never widen the window; the tooltip has them whole.
  for (QLabel* Label : {RunName, Failure}) Label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  Failure->hide();
  Progress->setObjectName(QStringLiteral("RunProgressBar"));
  Progress->setMinimumWidth(320);
  Stop->setObjectName(QStringLiteral("StopButton"));
  Stop->setText(QStringLiteral("Stop"));
  Stop->setToolTip(QStringLiteral("Stops the run after the candidate in progress; no report file section is written"));
  Stop->setAutoDefault(false);
  addWidget(RunName, 1);
  addWidget(Failure, 1);
  addPermanentWidget(Progress);
  addPermanentWidget(Stop);
  connect(Stop, &QPushButton::clicked, this, &TRunStatusBar::StopClicked);
  connect(&Refresh, &QTimer::timeout, this, &TRunStatusBar::ShowProgress);
  ShowIdle();
}

void TRunStatusBar::ShowRun(const QString& GivenRun, std::vector<QString> RunCandidates, bool Stoppable,
                            TDoneCount DoneCount)
{
  Run = GivenRun;
  Candidates = std::move(RunCandidates);
  Done = std::move(DoneCount);
  Stopping = false;
  LastFinished = 0;
  LastFinishedAt = 0;
  Elapsed.start();
  ShowValidationFailure({});
  // The maximum is at least 1: ShowProgress takes its count from it, and a range of 0 to 0 would
  // turn the bar into a busy indicator.
  Progress->setRange(0, std::max(int(Candidates.size()), 1));
  Progress->setValue(0);
  Progress->show();
  Stop->setVisible(Stoppable);
  Stop->setEnabled(Stoppable);
  ShowProgress();
  Refresh.start(250);
}

void TRunStatusBar::ShowProgress()
{
  const int Count = Progress->maximum();
  // The clamp keeps the count within the bar's range whatever the callback returns; without a
  // callback it is 0.
  const int Finished = std::clamp(Done ? Done() : 0, 0, Count);
  Progress->setValue(Finished);
  // The candidate in progress is one past those done; once all are done, the last one stays shown.
  const int Current = std::min(Finished + 1, Count);
  Progress->setFormat(QStringLiteral("candidate %1 of %2").arg(Current).arg(Count));
  QString Text = QStringLiteral("%1: candidate %2 of %3").arg(Run).arg(Current).arg(Count);
  // For an empty candidate list Count is still 1, so this test keeps the index inside the vector.
  if (Current <= int(Candidates.size())) Text += QStringLiteral(", ") + Candidates[Current - 1];
  // The time left from the pace so far, once there is a pace to go by. The bar looks four
  // times a second, so it knows when a candidate ended to within a quarter of a second.
  const qint64 Now = Elapsed.elapsed();
  // The moment is noted only when the count has changed, so between two changes it stands still
  // while Now moves on.
  if (Finished != std::exchange(LastFinished, Finished)) LastFinishedAt = Now;
  if (Finished > 0 && Finished < Count) {
    const qint64 SecondsLeft = EstimatedMsLeft(Finished, Count, LastFinishedAt, Now) / 1000;
    // Seconds are padded to two digits: 125000 ms reads 2:05.
    Text += QStringLiteral(", about %1:%2 left").arg(SecondsLeft / 60).arg(SecondsLeft % 60, 2, 10, QLatin1Char('0'));
  }
  RunName->setText(Text);
  RunName->setToolTip(Text);
}

void TRunStatusBar::ShowStopping()
{
  // A repeated request ends here, or the suffix would be added to the name again.
  if (std::exchange(Stopping, true)) return;
  Stop->setEnabled(false);
  Run += QStringLiteral(" (stopping after this candidate)");
  ShowProgress();
}

void TRunStatusBar::ShowIdle()
{
  // Stopped first, as a further tick would write over the Ready text.
  Refresh.stop();
  Done = {};
  RunName->setText(QStringLiteral("Ready"));
  Progress->hide();
  Stop->hide();
}

void TRunStatusBar::ShowValidationFailure(const QString& Reason)
{
  Failure->setText(Reason);
  Failure->setToolTip(Reason);
  Failure->setVisible(!Reason.isEmpty());
}
