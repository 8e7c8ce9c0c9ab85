// Runs a built program of the project and captures what it prints, for the tests that check
// command-line tools and binaries from the outside.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

struct TProcessResult {
  int ExitCode;  // the exit status, or minus the signal that ended the program
  std::string Out;
  std::string Err;
};

inline std::string ReadAll(std::FILE* File)
{
  std::string Text;
  std::rewind(File);
  char Buffer[4096];
  for (size_t Count; (Count = std::fread(Buffer, 1, sizeof Buffer, File)) > 0;) Text.append(Buffer, Count);
  return Text;
}

inline TProcessResult RunProgram(const std::string& Path, const std::vector<std::string>& Arguments)
{
  std::vector<char*> Argv = {const_cast<char*>(Path.c_str())};
  for (const std::string& Argument : Arguments) Argv.push_back(const_cast<char*>(Argument.c_str()));
  Argv.push_back(nullptr);

  // Temporary files rather than pipes, so a long output cannot block the child.
  std::FILE* Out = std::tmpfile();
  std::FILE* Err = std::tmpfile();
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_adddup2(&Actions, fileno(Out), 1);
  posix_spawn_file_actions_adddup2(&Actions, fileno(Err), 2);
  pid_t Child;
  TProcessResult Result = {-1, "", ""};
  if (posix_spawn(&Child, Path.c_str(), &Actions, nullptr, Argv.data(), environ) == 0) {
    int Status = 0;
    waitpid(Child, &Status, 0);
    Result.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -WTERMSIG(Status);
    Result.Out = ReadAll(Out);
    Result.Err = ReadAll(Err);
  } else {
    Result.Err = "could not start " + Path;
  }
  posix_spawn_file_actions_destroy(&Actions);
  std::fclose(Out);
  std::fclose(Err);
  return Result;
}
