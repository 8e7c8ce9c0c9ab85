// The processor identification and the application object every window test needs, on Qt's offscreen platform unless
// the environment names another, with the program's own look.
#include <QApplication>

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Application = std::make_unique<QApplication>(ArgumentCount, Arguments);
    ApplyProgramLook();
  }
  void TearDown() override { Application.reset(); }

 private:
  int ArgumentCount = 1;
  char Name[16] = "vemrix-tests";
  char* Arguments[2] = {Name, nullptr};
  std::unique_ptr<QApplication> Application;
};

const auto* const Registered = testing::AddGlobalTestEnvironment(new TQtApplicationEnvironment);

}  // namespace
