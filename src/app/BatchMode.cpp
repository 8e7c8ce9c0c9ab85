#include "app/BatchMode.h"

#include <QByteArray>
#include <QtGlobal>

void SelectPlatformForBatch(const TBatchPlan& Plan)
{
  const bool NoDisplay = qEnvironmentVariableIsEmpty("DISPLAY") &&
                         qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  if (Plan.Run != TBatchRun::None && NoDisplay && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
}

bool IsHeadlessPlatform(const QString& PlatformName)
{
  return PlatformName == u"offscreen" || PlatformName == u"minimal";
}
