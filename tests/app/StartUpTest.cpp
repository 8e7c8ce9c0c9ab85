#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "EndToEndSupport.h"

namespace {

class StartUpTest : public TEndToEndTest {};

constexpr std::chrono::seconds StartUpDeadline(60);
constexpr char NeedsADisplay[] = "vemrix: the window needs a display";

TEST_F(StartUpTest, WithoutDisplayAndRunSwitchTheProgramCarriesOutCAndSaysWhatRunsWithoutOne)
{
  struct TCase {
    std::vector<std::string> Arguments;
    TErrorStream Errors;
    bool ReportFilesDeleted;
  };
  const TCase Cases[] = {
      {{"-C"}, TErrorStream::File, true},
      {{"/c", "-x"}, TErrorStream::File, true},
      {{"-x"}, TErrorStream::File, false},
      {{}, TErrorStream::File, false},
      // Nobody reads the message: the program still ends with its own exit code, not SIGPIPE.
      {{"-C"}, TErrorStream::ClosedPipe, true},
  };
  for (const TCase& Case : Cases) {
    std::string Name;
    for (const std::string& Argument : Case.Arguments) Name += Argument + " ";
    SCOPED_TRACE("vemrix " + Name + (Case.Errors == TErrorStream::ClosedPipe ? "2>closed pipe" : ""));
    ReplaceFile(InDirectory(Names.Validation), "old validation section\r\n");
    ReplaceFile(InDirectory(Names.Benchmark), "old benchmark section\r\n");

    TProgramStart Start;
    Start.ErrorStream = Case.Errors;
    const TProgramRun Program = Run(Case.Arguments, StartUpDeadline, Start);
    ASSERT_TRUE(Program.Finished);
    EXPECT_EQ(Program.ExitCode, 2) << Program.Errors;
    if (Case.Errors == TErrorStream::File) {
      EXPECT_TRUE(Program.Errors.starts_with(NeedsADisplay)) << Program.Errors;
      EXPECT_NE(Program.Errors.find("-B (Benchmark All) and -V (Validate All) run without one"), std::string::npos)
          << Program.Errors;
    }
    EXPECT_EQ(fs::exists(InDirectory(Names.Validation)), !Case.ReportFilesDeleted);
    EXPECT_EQ(fs::exists(InDirectory(Names.Benchmark)), !Case.ReportFilesDeleted);
  }
}

// "C" deletes report files, not a directory that has a report file's name: that stays, and
// the program says so.
TEST_F(StartUpTest, CKeepsADirectoryOfAReportFilesNameAndSaysSo)
{
  fs::create_directory(InDirectory(Names.Validation));
  ReplaceFile(InDirectory(Names.Benchmark), "old benchmark section\r\n");
  const TProgramRun Program = Run({"-C"}, StartUpDeadline);
  ASSERT_TRUE(Program.Finished);
  EXPECT_EQ(Program.ExitCode, 2) << Program.Errors;
  EXPECT_TRUE(Program.Errors.starts_with("vemrix: Cannot delete file \"" + Names.Validation + "\": Is a directory\n"))
      << Program.Errors;
  EXPECT_TRUE(fs::is_directory(InDirectory(Names.Validation)));
  EXPECT_FALSE(fs::exists(InDirectory(Names.Benchmark)));
}

// A window program whose settings file is a FIFO: it opens its window with the defaults
// instead of waiting for a writer that never comes.
TEST_F(StartUpTest, ASettingsFileThatIsAFifoIsPassedByWithOneLine)
{
  const fs::path Settings = Directory / "config" / "Vemrix" / "vemrix.conf";
  fs::create_directories(Settings.parent_path());
  ASSERT_EQ(::mkfifo(Settings.c_str(), 0666), 0);
  const std::string Line = "vemrix: Cannot use file \"" + Settings.string() +
                           "\": Not a regular file; the window keeps its default settings and saves none\n";
  TProcessOptions Options;
  Options.Directory = Directory.string();
  Options.Deadline = StartUpDeadline;
  Options.SetVariables = {"XDG_CONFIG_HOME=" + (Directory / "config").string(), "QT_QPA_PLATFORM=offscreen"};
  Options.KillOnceErrorsHold = Line;
  const TProcessResult Program = RunProgram(VEMRIX_PROGRAM, {}, Options);
  EXPECT_NE(Program.Err.find(Line), std::string::npos) << Program.Err;
  EXPECT_TRUE(fs::is_fifo(Settings));
}

// An X display at 127.0.0.1 that takes the connection and never answers: a listening socket
// that nobody accepts on. Its DISPLAY, or nothing when no port of displays 50 to 99 is free.
class TSilentDisplay {
 public:
  TSilentDisplay()
  {
    for (int Number = 50; Number < 100 && Name.empty(); ++Number) {
      Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in Address{};
      Address.sin_family = AF_INET;
      Address.sin_port = htons(static_cast<uint16_t>(6000 + Number));
      Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0 && ::listen(Socket, 4) == 0)
        Name = "127.0.0.1:" + std::to_string(Number);
      else ::close(Socket);
    }
  }
  ~TSilentDisplay()
  {
    if (!Name.empty()) ::close(Socket);
  }
  TSilentDisplay(const TSilentDisplay&) = delete;
  TSilentDisplay& operator=(const TSilentDisplay&) = delete;

  std::string Name;

 private:
  int Socket = -1;
};

// Displays that are given but cannot be opened. Qt would abort on them (or, on linuxfb
// without a framebuffer, crash in the window); the window program says which and ends.
TEST_F(StartUpTest, WithADisplayThatCannotBeOpenedAndNoRunSwitchTheProgramSaysWhichAndEnds)
{
  const TSilentDisplay Silent;
  ASSERT_FALSE(Silent.Name.empty()) << "no free port for a display that does not answer";
  std::vector<std::string> Displays = UnopenableDisplays();
  Displays.insert(Displays.end(), {"WAYLAND_DISPLAY=vemrix-no-such-display", "DISPLAY=" + Silent.Name});
  for (const std::string& Display : Displays) {
    SCOPED_TRACE(Display);
    TProgramStart Start;
    Start.Display = {Display};
    const TProgramRun Program = Run({"-C"}, StartUpDeadline, Start);
    ASSERT_TRUE(Program.Finished);
    EXPECT_EQ(Program.ExitCode, 2);
    EXPECT_EQ(Program.Errors, "vemrix: the window needs a display (" + Display +
                                  " cannot be opened); -B (Benchmark All) and -V (Validate All) run without one\n");
  }
}

}  // namespace
