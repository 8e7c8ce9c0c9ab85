// The status bar of the main window: the name of the run in progress with its candidate, a
// progress bar over its candidates with the time left, the Stop button of the all-candidates
// runs, and why the last validation that failed did so.
#pragma once

#include <QElapsedTimer>
#include <QStatusBar>
#include <QTimer>

#include <functional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

// The milliseconds a run has left. The candidates done so far set the pace (FinishedAtMs, the
// moment the last of them ended, over Finished); the one going on has spent NowMs - FinishedAtMs
// of its share. So the time counts down while a candidate runs, instead of rising until it
// ends, and never falls below what the candidates after it need.
qint64 EstimatedMsLeft(int Finished, int Count, qint64 FinishedAtMs, qint64 NowMs);

class TRunStatusBar final : public QStatusBar {
  Q_OBJECT

 public:
  explicit TRunStatusBar(QWidget* Parent);

  // Candidates of the run done so far; read a few times a second while a run goes on.
  using TDoneCount = std::function<int()>;

  // Shows Run as going on over Candidates, named in their order; a run that can be stopped
  // gets Stop. The failure of an earlier run is no longer shown.
  void ShowRun(const QString& Run, std::vector<QString> Candidates, bool Stoppable, TDoneCount Done);
  // After a stop request: the run ends at its next candidate.
  void ShowStopping();
  void ShowIdle();
  // Why a validation failed; it stays until the next run starts.
  void ShowValidationFailure(const QString& Reason);

  QPushButton* StopButton() const { return Stop; }

 signals:
  void StopClicked();

 private:
  void ShowProgress();

  QLabel* RunName;
  QLabel* Failure;
  QProgressBar* Progress;
  QPushButton* Stop;
  QString Run;
  std::vector<QString> Candidates;
  bool Stopping = false;
  TDoneCount Done;
  QElapsedTimer Elapsed;
  int LastFinished = 0;       // the candidates done when the bar last looked
  qint64 LastFinishedAt = 0;  // when it saw the last of them done, in ms of Elapsed
  QTimer Refresh;
};
