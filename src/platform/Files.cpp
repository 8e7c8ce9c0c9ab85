#include "platform/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

int TFileSystemCalls::Open(const char* Path, int Flags, mode_t Mode) { return ::open(Path, Flags, Mode); }
ssize_t TFileSystemCalls::Read(int Descriptor, void* Buffer, size_t Size) { return ::read(Descriptor, Buffer, Size); }
ssize_t TFileSystemCalls::Write(int Descriptor, const void* Data, size_t Size) { return ::write(Descriptor, Data, Size); }
int TFileSystemCalls::Fsync(int Descriptor) { return ::fsync(Descriptor); }
int TFileSystemCalls::Close(int Descriptor) { return ::close(Descriptor); }
int TFileSystemCalls::Rename(const char* From, const char* To) { return ::rename(From, To); }
int TFileSystemCalls::Unlink(const char* Path) { return ::unlink(Path); }

TFileSystemCalls& SystemFileCalls()
{
  static TFileSystemCalls Calls;
  return Calls;
}

namespace {

[[noreturn]] void RaiseFileError(const char* Action, const std::string& Path, int Error)
{
  throw TFileError(std::string("Cannot ") + Action + " file \"" + Path + "\": " + std::strerror(Error));
}

std::string DirectoryOf(const std::string& Path)
{
  const std::string Parent = std::filesystem::path(Path).parent_path().string();
  return Parent.empty() ? "." : Parent;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& Path, TFileSystemCalls& Calls)
{
  const int Descriptor = Calls.Open(Path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (Descriptor < 0) {
    if (errno == ENOENT) return std::nullopt;
    RaiseFileError("read", Path, errno);
  }
  std::string Content;
  char Buffer[65536];
  for (;;) {
    const ssize_t Count = Calls.Read(Descriptor, Buffer, sizeof Buffer);
    if (Count == 0) break;
    if (Count < 0) {
      if (errno == EINTR) continue;
      const int Error = errno;
      Calls.Close(Descriptor);
      RaiseFileError("read", Path, Error);
    }
    Content.append(Buffer, static_cast<size_t>(Count));
  }
  Calls.Close(Descriptor);
  return Content;
}

void ReplaceFile(const std::string& Path, const std::string& Content, TFileSystemCalls& Calls)
{
  const std::string Temporary = Path + "." + std::to_string(::getpid()) + ".tmp";
  const int Descriptor =
      Calls.Open(Temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (Descriptor < 0) RaiseFileError("write", Path, errno);

  auto Abandon = [&](int Error) {
    if (Descriptor >= 0) Calls.Close(Descriptor);
    Calls.Unlink(Temporary.c_str());
    RaiseFileError("write", Path, Error);
  };
  size_t Written = 0;
  while (Written < Content.size()) {
    const ssize_t Count = Calls.Write(Descriptor, Content.data() + Written, Content.size() - Written);
    if (Count < 0 && errno == EINTR) continue;
    if (Count <= 0) Abandon(Count < 0 ? errno : ENOSPC);
    Written += static_cast<size_t>(Count);
  }
  if (Calls.Fsync(Descriptor) != 0) Abandon(errno);
  if (Calls.Close(Descriptor) != 0) {
    const int Error = errno;
    Calls.Unlink(Temporary.c_str());
    RaiseFileError("write", Path, Error);
  }
  if (Calls.Rename(Temporary.c_str(), Path.c_str()) != 0) {
    const int Error = errno;
    Calls.Unlink(Temporary.c_str());
    RaiseFileError("write", Path, Error);
  }
  // Make the rename itself durable. The new content is in place already, so a failure here
  // changes nothing the caller could act on.
  const int Directory = Calls.Open(DirectoryOf(Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (Directory >= 0) {
    Calls.Fsync(Directory);
    Calls.Close(Directory);
  }
}

void DeleteFileIfExists(const std::string& Path)
{
  std::error_code Ignored;
  std::filesystem::remove(Path, Ignored);
}

namespace {

// The path the program was started from. When the file has been replaced since (a rebuild
// during a long run), the kernel marks the link " (deleted)"; the name is still the one the
// user started.
std::filesystem::path ExecutablePath()
{
  std::error_code Error;
  std::string Path = std::filesystem::read_symlink("/proc/self/exe", Error).string();
  constexpr std::string_view Deleted = " (deleted)";
  if (Path.ends_with(Deleted)) Path.resize(Path.size() - Deleted.size());
  return Path;
}

}  // namespace

std::string ExecutableFileName() { return ExecutablePath().filename().string(); }
std::string ExecutableDirectory() { return ExecutablePath().parent_path().string(); }
