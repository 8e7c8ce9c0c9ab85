// vemrix-screenshot FILE.png: the main window after a few real runs, as the README shows it.
// Runs on Qt's offscreen platform, so it needs no display.
#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

#include "app/MainUnit.h"
#include "app/ProgramLook.h"
#include "benchmark/BenchData.h"
#include "sysinfo/ProgramStart.h"

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: vemrix-screenshot FILE.png\n");
    return 2;
  }
  StartProgram();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication Application(argc, argv);
  ApplyProgramLook();

  // The picture shows the start state, not the settings a user of this machine left.
  const QTemporaryDir Settings;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Settings.path());
  TMainFormSetup Setup = ProgramSetup({});
  Setup.Sleep = [](std::chrono::milliseconds) {};  // the picture needs no waits
  TMainForm Window(std::move(Setup));
  Window.show();
  for (const char* Button : {"ValidateExtendedButton", "ValidateDoubleButton", "BenchmarkExtendedButton",
                             "BenchmarkDoubleButton", "BenchmarkDoubleButton", "BenchmarkSingleButton"})
    Window.findChild<QPushButton*>(QLatin1String(Button))->click();
  QApplication::processEvents();

  const bool Saved = Window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG");
  ReleaseBenchData();
  if (!Saved) std::fprintf(stderr, "vemrix-screenshot: cannot write %s\n", argv[1]);
  return Saved ? 0 : 1;
}
