#include "app/BatchMode.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGlobal>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/ChildTrial.h"
#include "platform/Files.h"

bool NoDisplayGiven()
{
  return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
         qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

void DeleteReportFiles(const TReportFileNames& Names, std::FILE* Errors)
{
  for (const std::string* Name : {&Names.Validation, &Names.Benchmark})
    if (const std::optional<std::string> Failure = DeleteFileIfExists(*Name))
      std::fprintf(Errors, "vemrix: %s\n", Failure->c_str());
}

namespace {

// How long the trial start of Qt's platform may take: a display that has not answered by
// then is taken for one that cannot be opened.
constexpr std::chrono::seconds PlatformPatience(5);

// Whether Qt starts its platform with a screen, tried in a child process: Qt ends the
// process when a platform plugin cannot start (a plugin that does not exist, a display it
// cannot connect to), a display that never answers would hold it for ever, and a platform
// without a screen (linuxfb without a framebuffer) would fail later in the window.
bool PlatformStarts(int& Argc, char** Argv)
{
  return SucceedsInChild(
      [&] {
        const QGuiApplication Trial(Argc, Argv);
        return QGuiApplication::primaryScreen() != nullptr;
      },
      PlatformPatience);
}

// The display as the environment names it: "QT_QPA_PLATFORM=bogus, DISPLAY=:93".
std::string GivenDisplay()
{
  std::string Display;
  for (const char* Variable : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
    if (qEnvironmentVariableIsEmpty(Variable)) continue;
    if (!Display.empty()) Display += ", ";
    Display += std::string(Variable) + "=" + qgetenv(Variable).toStdString();
  }
  return Display;
}

int RefuseWindow(const TBatchPlan& Plan, const TReportFileNames& Names, std::FILE* Errors, const std::string& Reason)
{
  if (Plan.DeleteReportFiles) DeleteReportFiles(Names, Errors);
  std::fprintf(Errors,
               "vemrix: the window needs a display (%s); -B (Benchmark All) and -V (Validate All) run without one\n",
               Reason.c_str());
  return 2;
}

void UseOffscreenPlatform() { qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen")); }

}  // namespace

std::optional<int> ChoosePlatform(const TBatchPlan& Plan, int& Argc, char** Argv, const TReportFileNames& Names,
                                  std::FILE* Errors)
{
  const bool Runs = Plan.Run != TBatchRun::None;
  if (NoDisplayGiven()) {
    if (!Runs) return RefuseWindow(Plan, Names, Errors, "neither DISPLAY nor WAYLAND_DISPLAY is set");
    UseOffscreenPlatform();
    return std::nullopt;
  }
  if (IsHeadlessPlatform(qEnvironmentVariable("QT_QPA_PLATFORM")) || PlatformStarts(Argc, Argv)) return std::nullopt;
  const std::string Display = GivenDisplay();
  if (!Runs) return RefuseWindow(Plan, Names, Errors, Display + " cannot be opened");
  std::fprintf(Errors, "vemrix: %s cannot be opened; the run goes on without a display\n", Display.c_str());
  UseOffscreenPlatform();
  return std::nullopt;
}

bool IsHeadlessPlatform(const QString& PlatformName)
{
  return PlatformName == u"offscreen" || PlatformName == u"minimal";
}
