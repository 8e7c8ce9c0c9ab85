/*
 * Puts a filter in front of Qt's message handler and forwards what it lets through.
 */
#include "chart/QtNotices.h"

#include <QString>
#include <QtGlobal>

namespace {

QtMessageHandler PreviousHandler = nullptr;

void PassOnAllButTheRuntimeDirectoryNotice(QtMsgType Type, const QMessageLogContext& Context, const QString& Message)
{
  if (Message.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR not set")) return;
  PreviousHandler(Type, Context, Message);
}

}  // namespace

void SilenceRuntimeDirectoryNotice()
{
  // The static runs the install once; a second would make the filter its own predecessor and
  // recurse without end.
  static const bool Installed = [] {
    PreviousHandler = qInstallMessageHandler(PassOnAllButTheRuntimeDirectoryNotice);
    return true;
  }();
  static_cast<void>(Installed);
}
