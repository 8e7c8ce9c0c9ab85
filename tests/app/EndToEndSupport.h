// The real program, started as a user on a server would start it: in a directory of its
// own, without a display.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/Files.h"
#include "report/ReportFile.h"
#include "sysinfo/QuorvaneCPUID.h"
#include "sysinfo/ReportFileNames.h"

namespace fs = std::filesystem;

struct TProgramRun {
  bool Finished;  // false: it still ran at the deadline and was killed
  int ExitCode;
  std::string Errors;  // what it printed to standard error
  std::string Output;  // and to standard output
};

class TEndToEndTest : public testing::Test {
 protected:
  void SetUp() override
  {
    InitialiseProcessorInfo();
    Directory = fs::temp_directory_path() / ("vemrix-e2e-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Directory);
    fs::create_directories(Directory);
    Names = GetReportFileNames();
  }
  void TearDown() override { fs::remove_all(Directory); }

  std::string InDirectory(const std::string& Name) const { return (Directory / Name).string(); }

  enum class TErrorStream {
    File,        // kept and returned in TProgramRun::Errors
    ClosedPipe,  // a pipe whose reader has gone: each write fails, or raises SIGPIPE
  };

  // Runs vemrix with the arguments in the test's directory; kills it at the deadline.
  TProgramRun Run(std::vector<std::string> Arguments, std::chrono::seconds Deadline,
                  TErrorStream ErrorStream = TErrorStream::File) const
  {
    const std::string ErrorFile = InDirectory("stderr.txt"), OutputFile = InDirectory("stdout.txt");
    const pid_t Child = fork();
    if (Child == 0) {
      if (chdir(Directory.c_str()) != 0) _exit(126);
      int Errors = open(ErrorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (ErrorStream == TErrorStream::ClosedPipe) {
        int Pipe[2];
        if (pipe(Pipe) != 0) _exit(126);
        close(Pipe[0]);
        Errors = Pipe[1];
      }
      dup2(Errors, STDERR_FILENO);
      // An ignored SIGPIPE would be inherited through exec and hide what the program does.
      signal(SIGPIPE, SIG_DFL);
      const int Output = open(OutputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(Output, STDOUT_FILENO);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      unsetenv("QT_QPA_PLATFORM");
      std::vector<char*> Argv = {const_cast<char*>(VEMRIX_PROGRAM)};
      for (std::string& Argument : Arguments) Argv.push_back(Argument.data());
      Argv.push_back(nullptr);
      execv(VEMRIX_PROGRAM, Argv.data());
      _exit(127);
    }
    TProgramRun Result{false, -1, {}, {}};
    const auto End = std::chrono::steady_clock::now() + Deadline;
    int Status = 0;
    while (waitpid(Child, &Status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > End) {
        kill(Child, SIGKILL);
        waitpid(Child, &Status, 0);
        Result.Errors = ReadWholeFile(ErrorFile).value_or("");
        return Result;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    Result.Finished = true;
    Result.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
    Result.Errors = ReadWholeFile(ErrorFile).value_or("");
    Result.Output = ReadWholeFile(OutputFile).value_or("");
    return Result;
  }

  // Checks one section of an all-candidates run: header lines, 38 report lines of the given
  // field count in list order, an empty line.
  static void ExpectOneSection(const std::vector<std::string>& Lines, const std::string& Job, int Fields)
  {
    ASSERT_EQ(Lines.size(), 41u);
    EXPECT_TRUE(Lines[0].starts_with("[")) << Lines[0];
    EXPECT_NE(Lines[0].find("] Running \"vemrix\" " + Job + " version 2.0.0 with compiler settings: \""),
              std::string::npos) << Lines[0];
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
      if (C == '\t')
        Parts.emplace_back();
      else
        Parts.back().push_back(C);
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

  fs::path Directory;
  TReportFileNames Names;
};
