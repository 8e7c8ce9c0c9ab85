// Runs the window's jobs on a thread of their own, one at a time, so that the window stays
// alive (painted, movable, answering) while candidates run. Before each job the thread takes
// on the user's x87 control word (the standing word the selections set) and MXCSR: both are
// per thread, and the selections must act where the candidates run.
#pragma once

#include <QObject>
#include <QThread>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class TRunWorker final : public QObject {
 public:
  // What a job raised, as its message; nothing when it ended normally.
  using TDone = std::function<void(const std::optional<std::string>& Error)>;

  TRunWorker();
  // Waits for the job in progress to end.
  ~TRunWorker() override;

  // Runs Job on the worker thread under StandingControlWord and Mxcsr; Done follows on this
  // object's thread, which has taken on the standing word the job left.
  void Start(std::function<void()> Job, uint32_t Mxcsr, TDone Done);

 private:
  QThread Thread;
  QObject* Runner;
};
