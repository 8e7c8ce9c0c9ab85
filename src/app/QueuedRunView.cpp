/*
 * Wraps each view call in a lambda that repeats it on Target, and hands that to Receiver's thread
 * through Post.
 */
#include "app/QueuedRunView.h"

#include <QMetaObject>

TQueuedRunView::TQueuedRunView(QObject& Receiver, TRunView& Target) : Receiver(&Receiver), Target(Target) {}

template <class TCall>
void TQueuedRunView::Post(TCall&& Call)
{
  // From another thread the call is queued; on Receiver's own thread it runs at once. With
  // Receiver gone it is dropped.
  if (Receiver) QMetaObject::invokeMethod(Receiver, std::forward<TCall>(Call), Qt::AutoConnection);
}

void TQueuedRunView::RepaintNow()
{
  Post([this] { Target.RepaintNow(); });
}

void TQueuedRunView::SetButtonCaption(TRunButton Button, const std::string& Caption)
{
  // Caption is captured by value, since the caller's string may be gone when the call runs.
  Post([this, Button, Caption] { Target.SetButtonCaption(Button, Caption); });
}

void TQueuedRunView::SetLampColour(TColour Colour)
{
  Post([this, Colour] { Target.SetLampColour(Colour); });
}

void TQueuedRunView::SetRuntimeText(const std::string& Text)
{
  Post([this, Text] { Target.SetRuntimeText(Text); });
}

void TQueuedRunView::SetSummaryText(TSummaryField Field, const std::string& Text)
{
  Post([this, Field, Text] { Target.SetSummaryText(Field, Text); });
}

void TQueuedRunView::SetMaxSpreadColour(std::optional<TColour> Colour)
{
  Post([this, Colour] { Target.SetMaxSpreadColour(Colour); });
}
