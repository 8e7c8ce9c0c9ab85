// vemrix: the program's entry. It only sets up: the program's start state, the platform a
// batch run needs, the application and its main window.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/BatchMode.h"
#include "app/MainUnit.h"
#include "app/ProgramLook.h"
#include "app/ProgramOptions.h"
#include "chart/QtNotices.h"
#include "session/BatchProgress.h"
#include "session/BatchSummary.h"
#include "sysinfo/ProgramStart.h"
#include "sysinfo/ReportFileNames.h"

// A batch run ends the process from inside a handler (std::exit) without tearing Qt down, so
// in a sanitizer build LeakSanitizer would report what the font configuration library holds
// until then. Only LeakSanitizer reads this; other builds never call it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv)
{
  StartUserProgram("vemrix");
  const TParameters Parameters = CommandLineParameters(argc, argv);
  // Help and version before anything else, so that they work without a display and never
  // start a run that a switch beside them asks for.
  if (const TInformationRequest Request = InformationRequested(Parameters); Request != TInformationRequest::None) {
    std::fputs(qUtf8Printable(InformationText(Request)), stdout);
    return EXIT_SUCCESS;
  }

  const TBatchPlan Plan = PlanBatch(Parameters);
  // Qt would abort for want of a display, or on one it cannot open; a user on a server is
  // told what works instead.
  if (const std::optional<int> ExitCode = ChoosePlatform(Plan, argc, argv, GetReportFileNames(), stderr))
    return *ExitCode;
  SilenceRuntimeDirectoryNotice();
  QApplication Application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("vemrix"));
  // Lets the desktop match the window to the installed entry (and its icon).
  QGuiApplication::setDesktopFileName(QStringLiteral("org.vemrix.Bench"));
  ApplyProgramLook();

  TMainFormSetup Setup = ProgramSetup(Parameters);
  // Nobody can close a message box on a server: the error goes to standard error and the
  // process ends with a failure code, so a script or a scheduler never waits for it.
  const bool Headless = IsHeadlessPlatform(QGuiApplication::platformName());
  if (Headless) {
    Setup.ShowError = [](const QString& Message) {
      std::fprintf(stderr, "vemrix: %s\n", qUtf8Printable(Message));
      std::exit(EXIT_FAILURE);
    };
  }
  const auto ShowError = Setup.ShowError;

  std::unique_ptr<TMainForm> MainForm;
  // A batch run that completed says on standard output what it did, for a pipe or a log.
  Setup.EndProgram = [&MainForm, Run = Plan.Run](int ExitCode) {
    const std::string& ReportFile =
        Run == TBatchRun::BenchmarkAll ? MainForm->BenchmarkFileName() : MainForm->ValidationFileName();
    std::fputs(BatchSummary(Run, std::filesystem::absolute(ReportFile).string(), MainForm->Report().Snapshot()).c_str(),
               stdout);
    std::exit(ExitCode);
  };
  try {
    MainForm = std::make_unique<TMainForm>(std::move(Setup));
  } catch (const std::exception& Error) {
    // Without its counter or its data the window cannot run anything: the program ends.
    ShowError(QString::fromLocal8Bit(Error.what()));
    return EXIT_FAILURE;
  }
  std::optional<TBatchProgress> Progress;
  if (Headless) Progress.emplace(MainForm->Report(), stderr);
  MainForm->show();
  return Application.exec();
}
