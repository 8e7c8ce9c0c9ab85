// The view that runs on the worker thread show their progress through: every call travels to
// the window's thread as a queued call, in the order made, and the run goes on at once.
#pragma once

#include <QObject>
#include <QPointer>

#include "report/RunView.h"

class TQueuedRunView final : public TRunView {
 public:
  // Target is called on Receiver's thread while Receiver exists.
  TQueuedRunView(QObject& Receiver, TRunView& Target);

  void RepaintNow() override;
  void SetButtonCaption(TRunButton Button, const std::string& Caption) override;
  void SetLampColour(TColour Colour) override;
  void SetRuntimeText(const std::string& Text) override;
  void SetSummaryText(TSummaryField Field, const std::string& Text) override;
  void SetMaxSpreadColour(std::optional<TColour> Colour) override;

 private:
  template <class TCall>
  void Post(TCall&& Call);

  QPointer<QObject> Receiver;
  TRunView& Target;
};
