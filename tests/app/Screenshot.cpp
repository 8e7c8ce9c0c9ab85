// vemrix-screenshot FILE.png: the main window after a few real runs, as the README shows it,
// with the report's lines on standard output. Runs on Qt's offscreen platform, so it needs no
// display. Writes no picture when a run failed to leave its line.
#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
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
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(Settings.path()));
  TMainFormSetup Setup = ProgramSetup({});
  Setup.Sleep = [](std::chrono::milliseconds) {};  // the picture needs no waits
  // No one is there to answer a message box: an error is told and makes no picture.
  bool Failed = false;
  Setup.ShowError = [&Failed](const QString& Message) {
    std::fprintf(stderr, "vemrix-screenshot: %s\n", qPrintable(Message));
    Failed = true;
  };
  TMainForm Window(std::move(Setup));
  Window.show();
  // The runs go on the worker thread: each is waited for, so that the picture shows what they
  // wrote, and none is refused as starting while another goes on.
  for (const char* Button : {"ValidateExtendedButton", "ValidateDoubleButton", "BenchmarkExtendedButton",
                             "BenchmarkDoubleButton", "BenchmarkDoubleButton", "BenchmarkSingleButton"}) {
    Window.findChild<QPushButton*>(QLatin1String(Button))->click();
    while (Window.IsRunning()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  QApplication::processEvents();
  // A window without its lines is no picture of the program at work.
  const std::vector<std::string> Lines = Window.Report().AllLines();
  for (const std::string& Line : Lines) std::printf("%s\n", Line.c_str());
  int Status = 0;
  if (Failed) {
    Status = 1;
  } else if (Lines.size() != 6) {
    std::fprintf(stderr, "vemrix-screenshot: the runs left %zu report lines, not 6; no picture written\n",
                 Lines.size());
    Status = 1;
  } else if (!Window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "vemrix-screenshot: cannot write %s\n", argv[1]);
    Status = 1;
  }
  ReleaseBenchData();
  return Status;
}
