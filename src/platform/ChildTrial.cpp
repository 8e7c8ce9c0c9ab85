/*
 * Forks a child whose exit status carries the trial's result, while the parent polls until a
 * deadline.
 */
#include "platform/ChildTrial.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

bool SucceedsInChild(const std::function<bool()>& Trial, std::chrono::milliseconds Patience)
{
  const pid_t Child = ::fork();
  if (Child < 0) return false;
  // The child leaves by _exit, so inherited exit handlers and unflushed stdio buffers do not run
  // twice.
  if (Child == 0) {
    const int Nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(Nothing, STDOUT_FILENO);
    ::dup2(Nothing, STDERR_FILENO);
    const rlimit NoCore = {0, 0};
    ::setrlimit(RLIMIT_CORE, &NoCore);
    ::_exit(Trial() ? 0 : 1);
  }
  const auto End = std::chrono::steady_clock::now() + Patience;
  int Status = 0;
  pid_t Ended;
  while ((Ended = ::waitpid(Child, &Status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < End)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (Ended == 0) {
    ::kill(Child, SIGKILL);
    ::waitpid(Child, &Status, 0);
    return false;
  }
  // A failed waitpid gives -1 and leaves Status at 0, which alone would read as success.
  return Ended == Child && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}
