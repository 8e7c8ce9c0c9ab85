// The status bar of the main window: the name of the run in progress, a progress bar over
// its candidates with the time left, and the Stop button of the all-candidates runs.
#pragma once

#include <QElapsedTimer>
#include <QStatusBar>
#include <QTimer>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

class TRunStatusBar final : public QStatusBar {
  Q_OBJECT

 public:
  explicit TRunStatusBar(QWidget* Parent);

  // Candidates of the run done so far; read a few times a second while a run goes on.
  using TDoneCount = std::function<int()>;

  // Shows Run as going on over Candidates candidates; a run that can be stopped gets Stop.
  void ShowRun(const QString& Run, int Candidates, bool Stoppable, TDoneCount Done);
  // After a stop request: the run ends at its next candidate.
  void ShowStopping();
  void ShowIdle();

  QPushButton* StopButton() const { return Stop; }

 signals:
  void StopClicked();

 private:
  void ShowProgress();

  QLabel* RunName;
  QProgressBar* Progress;
  QPushButton* Stop;
  QString Run;
  TDoneCount Done;
  QElapsedTimer Elapsed;
  QTimer Refresh;
};
