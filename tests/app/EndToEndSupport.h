// The real program, started as a user on a server would start it: in a directory of its
// own, without a display.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ProcessRunner.h"
#include "TemporaryDirectory.h"
#include "platform/Files.h"
#include "report/ReportFile.h"
#include "sysinfo/QuorvaneCPUID.h"
#include "sysinfo/ReportFileNames.h"

namespace fs = std::filesystem;

// Displays and platforms that are given but cannot be opened here: a platform plugin Qt does
// not have, an X display with no server, and a framebuffer the machine has not got.
inline std::vector<std::string> UnopenableDisplays()
{
  std::vector<std::string> Displays = {"QT_QPA_PLATFORM=bogus"};
  if (!fs::exists("/tmp/.X11-unix/X93")) Displays.push_back("DISPLAY=:93");
  if (!fs::exists("/dev/fb0")) Displays.push_back("QT_QPA_PLATFORM=linuxfb");
  return Displays;
}

struct TProgramRun {
  bool Finished;  // false: it still ran at the deadline and was killed
  int ExitCode;
  std::string Errors;  // what it printed to standard error
  std::string Output;  // and to standard output
};

enum class TErrorStream {
  File,        // kept and returned in TProgramRun::Errors
  ClosedPipe,  // a pipe whose reader has gone: each write fails, or raises SIGPIPE
};

// How a test starts the program beyond its arguments.
struct TProgramStart {
  TErrorStream ErrorStream = TErrorStream::File;
  std::optional<rlim_t> FileSizeLimit;  // as ulimit -f sets it, in bytes
  std::vector<std::string> Display;     // "NAME=value" of the display variables it finds
};

class TEndToEndTest : public testing::Test {
 protected:
  void SetUp() override
  {
    InitialiseProcessorInfo();
    Names = GetReportFileNames();
  }

  std::string InDirectory(const std::string& Name) const { return (Directory / Name).string(); }

  // Runs vemrix in the test's directory, without a display (and without a runtime
  // directory, as root on a server) unless Start gives one; kills it at the deadline.
  TProgramRun Run(const std::vector<std::string>& Arguments, std::chrono::seconds Deadline,
                  const TProgramStart& Start = {}) const
  {
    TProcessOptions Options;
    Options.Directory = Directory.string();
    Options.Deadline = Deadline;
    Options.UnsetVariables = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"};
    Options.SetVariables = Start.Display;
    Options.ErrorsToClosedPipe = Start.ErrorStream == TErrorStream::ClosedPipe;
    Options.FileSizeLimit = Start.FileSizeLimit;
    const TProcessResult Result = RunProgram(VEMRIX_PROGRAM, Arguments, Options);
    return {Result.Finished, Result.ExitCode, Result.Err, Result.Out};
  }

  // Checks one section of an all-candidates run: header lines, 38 report lines of the given
  // field count in list order, an empty line.
  static void ExpectOneSection(const std::vector<std::string>& Lines, const std::string& Job, int Fields)
  {
    ASSERT_EQ(Lines.size(), 41u);
    EXPECT_TRUE(Lines[0].starts_with("[")) << Lines[0];
    EXPECT_NE(Lines[0].find("] Running \"vemrix\" " + Job + " version 2.0.0 with compiler settings: \""),
              std::string::npos)
        << Lines[0];
    EXPECT_TRUE(Lines[1].starts_with("OS: \"")) << Lines[1];
    EXPECT_NE(Lines[1].find("\". CPU :\""), std::string::npos) << Lines[1];
    const char* Precisions[] = {"Extended", "Double", "Single"};
    const int Counts[] = {14, 12, 12};
    size_t Line = 2;
    for (int P = 0; P < 3; ++P) {
      for (int I = 0; I < Counts[P]; ++I, ++Line) {
        const std::vector<std::string> Parts = SplitAt(Lines[Line]);
        EXPECT_EQ(int(Parts.size()), Fields) << Lines[Line];
        if (Parts.size() > 1) {
          EXPECT_EQ(Parts[1], Precisions[P]) << Lines[Line];
        }
      }
    }
    EXPECT_EQ(Lines[40], "");
  }

  static std::vector<std::string> SplitAt(const std::string& Line)
  {
    std::vector<std::string> Parts(1);
    for (char C : Line) {
      if (C == '\t') Parts.emplace_back();
      else Parts.back().push_back(C);
    }
    return Parts;
  }

  // The progress lines "[n/38] ..." printed for the 38 candidates.
  static int ProgressLines(const std::string& Errors)
  {
    int Count = 0;
    for (int Position = 1; Position <= 38; ++Position)
      Count += Errors.find('[' + std::to_string(Position).append("/38] ")) != std::string::npos;
    return Count;
  }

  const TTemporaryDirectory Directory{"e2e"};
  TReportFileNames Names;
};
