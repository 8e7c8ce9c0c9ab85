// The processor identification and the application object every window test needs, on Qt's offscreen platform unless
// the environment names another, with the program's own look.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "app/MainUnit.h"
#include "app/ProgramLook.h"
#include "sysinfo/QuorvaneCPUID.h"

namespace {

class TQtApplicationEnvironment : public testing::Environment {
 public:
  void SetUp() override
  {
    InitialiseProcessorInfo();
    // Two screens: a desktop's, larger than the window, and a small one (1920 x 1200 at scale
    // factor 2) that the window must fit on too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
      QFile Config(Screens.filePath(QStringLiteral("screens.json")));
      if (Config.open(QIODevice::WriteOnly))
        Config.write(R"({"screens": [
          {"name": "Desktop", "x": 0, "y": 0, "width": 1920, "height": 1200, "logicalDpi": 96, "dpr": 1},
          {"name": "Small", "x": 1920, "y": 0, "width": 960, "height": 600, "logicalDpi": 96, "dpr": 1}]})");
      qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(Config.fileName()));
    }
    Application = std::make_unique<QApplication>(ArgumentCount, Arguments);
    ApplyProgramLook();
  }
  void TearDown() override { Application.reset(); }

 private:
  int ArgumentCount = 1;
  char Name[16] = "vemrix-tests";
  char* Arguments[2] = {Name, nullptr};
  QTemporaryDir Screens;
  std::unique_ptr<QApplication> Application;
};

const auto* const Registered = testing::AddGlobalTestEnvironment(new TQtApplicationEnvironment);

}  // namespace
