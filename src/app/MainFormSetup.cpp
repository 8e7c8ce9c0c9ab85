/*
 * Fills in the surroundings the real program works with: message boxes, process exit, the two
 * all-candidates jobs and the report output. Sleep and Counter keep the struct's defaults.
 */
#include "app/MainFormSetup.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdlib>

#include "benchmark/BenchmarkAll.h"
#include "validation/ValidationRuns.h"

TMainFormSetup ProgramSetup(const TParameters& Parameters)
{
  TMainFormSetup Setup;
  Setup.Parameters = Parameters;
  Setup.ShowError = [](const QString& Message) {
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), Message);
  };
  // Any answer but Yes, such as dismissing the question with Escape, leaves the run going.
  Setup.ConfirmCloseDuringRun = [] {
    return QMessageBox::question(QApplication::activeWindow(), QApplication::applicationName(),
                                 QStringLiteral("A run is going on. Stop it after the candidate in progress and close?")) ==
           QMessageBox::Yes;
  };
  Setup.EndProgram = [](int ExitCode) { std::exit(ExitCode); };
  Setup.BenchmarkAll = BenchmarkAll;
  Setup.ValidateAll = ValidateAll;
  Setup.Output = std::make_shared<TReportOutput>();
  return Setup;
}
