#include "app/RunStatusBar.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

TRunStatusBar::TRunStatusBar(QWidget* Parent)
    : QStatusBar(Parent), RunName(new QLabel(this)), Progress(new QProgressBar(this)), Stop(new QPushButton(this))
{
  setObjectName(QStringLiteral("RunStatusBar"));
  RunName->setObjectName(QStringLiteral("RunNameLabel"));
  Progress->setObjectName(QStringLiteral("RunProgressBar"));
  Progress->setMinimumWidth(320);
  Stop->setObjectName(QStringLiteral("StopButton"));
  Stop->setText(QStringLiteral("Stop"));
  Stop->setToolTip(QStringLiteral("Stops the run after the candidate in progress; no report file section is written"));
  Stop->setAutoDefault(false);
  addWidget(RunName, 1);
  addPermanentWidget(Progress);
  addPermanentWidget(Stop);
  connect(Stop, &QPushButton::clicked, this, &TRunStatusBar::StopClicked);
  connect(&Refresh, &QTimer::timeout, this, &TRunStatusBar::ShowProgress);
  ShowIdle();
}

void TRunStatusBar::ShowRun(const QString& GivenRun, int Candidates, bool Stoppable, TDoneCount DoneCount)
{
  Run = GivenRun;
  Done = std::move(DoneCount);
  Elapsed.start();
  Progress->setRange(0, std::max(Candidates, 1));
  Progress->setValue(0);
  Progress->show();
  Stop->setVisible(Stoppable);
  Stop->setEnabled(Stoppable);
  ShowProgress();
  Refresh.start(250);
}

void TRunStatusBar::ShowProgress()
{
  const int Candidates = Progress->maximum();
  const int Finished = std::clamp(Done ? Done() : 0, 0, Candidates);
  Progress->setValue(Finished);
  const int Current = std::min(Finished + 1, Candidates);
  Progress->setFormat(QStringLiteral("candidate %1 of %2").arg(Current).arg(Candidates));
  QString Text = QStringLiteral("%1: candidate %2 of %3").arg(Run).arg(Current).arg(Candidates);
  // The time left from the pace so far, once there is a pace to go by.
  if (Finished > 0 && Finished < Candidates) {
    const qint64 SecondsLeft = Elapsed.elapsed() * (Candidates - Finished) / Finished / 1000;
    Text += QStringLiteral(", about %1:%2 left").arg(SecondsLeft / 60).arg(SecondsLeft % 60, 2, 10, QLatin1Char('0'));
  }
  RunName->setText(Text);
}

void TRunStatusBar::ShowStopping()
{
  Stop->setEnabled(false);
  Run += QStringLiteral(" (stopping after this candidate)");
  ShowProgress();
}

void TRunStatusBar::ShowIdle()
{
  Refresh.stop();
  Done = {};
  RunName->setText(QStringLiteral("Ready"));
  Progress->hide();
  Stop->hide();
}
