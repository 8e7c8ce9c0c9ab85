#include "app/BatchMode.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>

#include "platform/Files.h"

bool NoDisplayGiven()
{
  return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
         qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

void SelectPlatformForBatch(const TBatchPlan& Plan)
{
  if (Plan.Run != TBatchRun::None && NoDisplayGiven()) qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
}

void DeleteReportFiles(const TReportFileNames& Names, std::FILE* Errors)
{
  for (const std::string* Name : {&Names.Validation, &Names.Benchmark})
    if (const std::optional<std::string> Failure = DeleteFileIfExists(*Name))
      std::fprintf(Errors, "vemrix: %s\n", Failure->c_str());
}

int RefuseWindowWithoutDisplay(const TBatchPlan& Plan, const TReportFileNames& Names, std::FILE* Errors)
{
  if (Plan.DeleteReportFiles) DeleteReportFiles(Names, Errors);
  std::fputs(
      "vemrix: the window needs a display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
      "-B (Benchmark All) and -V (Validate All) run without one\n",
      Errors);
  return 2;
}

bool IsHeadlessPlatform(const QString& PlatformName)
{
  return PlatformName == u"offscreen" || PlatformName == u"minimal";
}
