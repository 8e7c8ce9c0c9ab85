// Runs a built program of the project and captures what it prints, for the tests that check
// command-line tools, binaries and the window program from the outside.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

struct TProcessOptions {
  std::string Directory;                         // where it runs; empty: where the test runs
  std::optional<std::chrono::seconds> Deadline;  // killed when it still runs then
  std::vector<std::string> UnsetVariables;       // left out of its environment
  std::vector<std::string> SetVariables;         // "NAME=value", in place of what the test has
  bool ErrorsToClosedPipe = false;               // standard error a pipe whose reader has gone: each write
                                                 // fails, or raises SIGPIPE
  std::optional<rlim_t> FileSizeLimit;           // in bytes, as ulimit -f sets it
  std::string KillOnceErrorsHold;                // killed as soon as standard error holds this text
                                                 // (with a Deadline only)
};

struct TProcessResult {
  int ExitCode;  // the exit status, or minus the signal that ended the program
  std::string Out;
  std::string Err;
  bool Finished = true;  // false: it still ran at the deadline and was killed
};

inline std::string ReadAll(std::FILE* File)
{
  std::string Text;
  std::rewind(File);
  char Buffer[4096];
  for (size_t Count; (Count = std::fread(Buffer, 1, sizeof Buffer, File)) > 0;) Text.append(Buffer, Count);
  return Text;
}

inline TProcessResult RunProgram(const std::string& Path, const std::vector<std::string>& Arguments,
                                 const TProcessOptions& Options = {})
{
  std::vector<char*> Argv = {const_cast<char*>(Path.c_str())};
  for (const std::string& Argument : Arguments) Argv.push_back(const_cast<char*>(Argument.c_str()));
  Argv.push_back(nullptr);
  // Everything the child needs is prepared here: between fork and exec it may only call what is
  // safe in a copy of a process that may have other threads.
  std::vector<char*> Environment;
  for (char** Variable = environ; *Variable; ++Variable) {
    bool Unset = false;
    for (const std::string& Name : Options.UnsetVariables)
      Unset |= std::strncmp(*Variable, Name.c_str(), Name.size()) == 0 && (*Variable)[Name.size()] == '=';
    for (const std::string& Setting : Options.SetVariables)
      Unset |= std::strncmp(*Variable, Setting.c_str(), Setting.find('=') + 1) == 0;
    if (!Unset) Environment.push_back(*Variable);
  }
  for (const std::string& Setting : Options.SetVariables) Environment.push_back(const_cast<char*>(Setting.c_str()));
  Environment.push_back(nullptr);

  // Temporary files rather than pipes, so a long output cannot block the child.
  std::FILE* Out = std::tmpfile();
  std::FILE* Err = std::tmpfile();
  int ClosedPipe[2] = {-1, -1};
  if (Options.ErrorsToClosedPipe && pipe(ClosedPipe) == 0) close(ClosedPipe[0]);
  const pid_t Child = fork();
  if (Child == 0) {
    if (!Options.Directory.empty() && chdir(Options.Directory.c_str()) != 0) _exit(126);
    dup2(fileno(Out), STDOUT_FILENO);
    dup2(Options.ErrorsToClosedPipe ? ClosedPipe[1] : fileno(Err), STDERR_FILENO);
    // An ignored SIGPIPE or SIGXFSZ would be inherited through exec and hide what the
    // program does.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    if (Options.FileSizeLimit) {
      const rlimit Limit = {*Options.FileSizeLimit, *Options.FileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &Limit) != 0) _exit(126);
    }
    execve(Path.c_str(), Argv.data(), Environment.data());
    _exit(127);
  }
  if (ClosedPipe[1] >= 0) close(ClosedPipe[1]);

  TProcessResult Result = {-1, "", ""};
  int Status = 0;
  if (Child < 0) {
    Result.Err = "could not start " + Path;
  } else if (!Options.Deadline) {
    waitpid(Child, &Status, 0);
  } else {
    const auto End = std::chrono::steady_clock::now() + *Options.Deadline;
    while (waitpid(Child, &Status, WNOHANG) == 0) {
      const bool Seen =
          !Options.KillOnceErrorsHold.empty() && ReadAll(Err).find(Options.KillOnceErrorsHold) != std::string::npos;
      if (Seen || std::chrono::steady_clock::now() > End) {
        kill(Child, SIGKILL);
        waitpid(Child, &Status, 0);
        Result.Finished = false;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
  if (Child > 0) {
    if (Result.Finished) Result.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -WTERMSIG(Status);
    Result.Out = ReadAll(Out);
    Result.Err = ReadAll(Err);
  }
  std::fclose(Out);
  std::fclose(Err);
  return Result;
}
