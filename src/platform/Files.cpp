#include "platform/Files.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string_view>
#include <system_error>

int TFileSystemCalls::Open(const char* Path, int Flags, mode_t Mode) { return ::open(Path, Flags, Mode); }
ssize_t TFileSystemCalls::Read(int Descriptor, void* Buffer, size_t Size) { return ::read(Descriptor, Buffer, Size); }
ssize_t TFileSystemCalls::Write(int Descriptor, const void* Data, size_t Size)
{
  return ::write(Descriptor, Data, Size);
}
int TFileSystemCalls::Fsync(int Descriptor) { return ::fsync(Descriptor); }
int TFileSystemCalls::Close(int Descriptor) { return ::close(Descriptor); }
int TFileSystemCalls::Rename(const char* From, const char* To) { return ::rename(From, To); }
int TFileSystemCalls::Unlink(const char* Path) { return ::unlink(Path); }
int TFileSystemCalls::Lock(int Descriptor) { return ::flock(Descriptor, LOCK_EX); }
int TFileSystemCalls::Link(const char* From, const char* To)
{
  return ::linkat(AT_FDCWD, From, AT_FDCWD, To, AT_SYMLINK_FOLLOW);
}
int TFileSystemCalls::SetMode(int Descriptor, mode_t Mode) { return ::fchmod(Descriptor, Mode); }

TFileSystemCalls& SystemFileCalls()
{
  static TFileSystemCalls Calls;
  return Calls;
}

namespace {

// Never waits for the other end of a FIFO, never makes a terminal the controlling one, and
// never passes the descriptor on to a program started meanwhile.
constexpr int SafeOpenFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// A symbolic link that leads through more links than this is taken for a loop, as the kernel
// takes it.
constexpr int MaxLinkHops = 40;

// How often a random temporary name is drawn anew when it is taken already.
constexpr int TemporaryNameAttempts = 100;

using TUpdate = std::function<std::string(const std::optional<std::string>&)>;

[[noreturn]] void RaiseFileError(const char* Action, const std::string& Path, const std::string& Reason)
{
  throw TFileError(std::string("Cannot ") + Action + " file \"" + Path + "\": " + Reason);
}

[[noreturn]] void RaiseFileError(const char* Action, const std::string& Path, int Error)
{
  RaiseFileError(Action, Path, std::strerror(Error));
}

void RequireRegularFile(const char* Action, const std::string& Path, const struct stat& Status)
{
  if (S_ISDIR(Status.st_mode)) RaiseFileError(Action, Path, EISDIR);
  if (!S_ISREG(Status.st_mode)) RaiseFileError(Action, Path, "Not a regular file");
}

[[noreturn]] void RaiseTooLarge(const std::string& Path, size_t MaxBytes)
{
  RaiseFileError("read", Path, "Larger than " + std::to_string(MaxBytes >> 20) + " MiB");
}

void RequireReadableSize(const std::string& Path, const struct stat& Status, size_t MaxBytes = MaxFileBytes)
{
  if (static_cast<unsigned long long>(Status.st_size) > MaxBytes) RaiseTooLarge(Path, MaxBytes);
}

std::string DirectoryOf(const std::string& Path)
{
  const std::string Parent = std::filesystem::path(Path).parent_path().string();
  return Parent.empty() ? "." : Parent;
}

// A descriptor that is closed through the calls that opened it on every way out.
class TDescriptor {
 public:
  TDescriptor(TFileSystemCalls& Calls, int Descriptor) : Calls(Calls), Descriptor(Descriptor) {}
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  ~TDescriptor()
  {
    if (Descriptor >= 0) Calls.Close(Descriptor);
  }
  int Get() const { return Descriptor; }
  // Closes at once, for a close whose failure matters; the result is close's.
  int Close()
  {
    const int Result = Calls.Close(Descriptor);
    Descriptor = -1;
    return Result;
  }

 private:
  TFileSystemCalls& Calls;
  int Descriptor;
};

// Reads to the end; a file that grows past MaxFileBytes while it is read is refused as well.
std::string ReadToEnd(TFileSystemCalls& Calls, int Descriptor, const std::string& Path, size_t MaxBytes = MaxFileBytes)
{
  std::string Content;
  char Buffer[65536];
  for (;;) {
    const ssize_t Count = Calls.Read(Descriptor, Buffer, sizeof Buffer);
    if (Count == 0) return Content;
    if (Count < 0) {
      if (errno == EINTR) continue;
      RaiseFileError("read", Path, errno);
    }
    if (Content.size() + static_cast<size_t>(Count) > MaxBytes) RaiseTooLarge(Path, MaxBytes);
    Content.append(Buffer, static_cast<size_t>(Count));
  }
}

// The file a name stands for: symbolic links followed, a relative one from the directory
// that holds it. A name where nothing is (yet) stands for itself.
std::string FollowLinks(const std::string& Path, const char* Action = "write")
{
  std::filesystem::path Current = Path;
  for (int Hop = 0; Hop < MaxLinkHops; ++Hop) {
    struct stat Status;
    if (::lstat(Current.c_str(), &Status) != 0 || !S_ISLNK(Status.st_mode)) return Current.string();
    std::error_code Error;
    const std::filesystem::path Target = std::filesystem::read_symlink(Current, Error);
    if (Error) RaiseFileError(Action, Path, Error.value());
    Current = Target.is_absolute() ? Target : Current.parent_path() / Target;
  }
  RaiseFileError(Action, Path, ELOOP);
}

// The name where the lock of a target lives.
std::string CompanionOf(const std::string& Target) { return Target + ".lock"; }

// What lstat finds at the name, or nothing when there is nothing; any other failure raises.
std::optional<struct stat> StatusOfName(const char* Action, const std::string& Name, const std::string& Path)
{
  struct stat Status;
  if (::lstat(Name.c_str(), &Status) == 0) return Status;
  if (errno != ENOENT) RaiseFileError(Action, Path, errno);
  return std::nullopt;
}

// What is at the name, which must be a regular file or nothing. Looked at before any open,
// so that a device or a FIFO is not even opened.
std::optional<struct stat> RegularFileOrNothing(const char* Action, const std::string& Name, const std::string& Path)
{
  const std::optional<struct stat> Status = StatusOfName(Action, Name, Path);
  if (Status) RequireRegularFile(Action, Path, *Status);
  return Status;
}

// A companion that stands in the way: the message names the file written and the lock.
[[noreturn]] void RaiseLockError(const std::string& Path, const std::string& Companion, const std::string& Reason)
{
  RaiseFileError("write", Path, "lock file \"" + Companion + "\": " + Reason);
}

void RequireRegularCompanion(const std::string& Path, const std::string& Companion, const struct stat& Status)
{
  if (S_ISDIR(Status.st_mode)) RaiseLockError(Path, Companion, std::strerror(EISDIR));
  if (!S_ISREG(Status.st_mode)) RaiseLockError(Path, Companion, "Not a regular file");
}

// Opens an existing companion without O_CREAT, which the kernel refuses for a file of
// another user in a sticky directory where it would allow a plain open; only a missing one
// is created, and exclusively, so that nothing but a regular file is ever opened. Without
// CreateMissing a missing companion gives -1.
int OpenCompanion(TFileSystemCalls& Calls, const std::string& Path, const std::string& Companion, bool CreateMissing)
{
  for (;;) {
    if (const std::optional<struct stat> Status = StatusOfName("write", Companion, Path)) {
      RequireRegularCompanion(Path, Companion, *Status);
      const int Descriptor = Calls.Open(Companion.c_str(), O_RDONLY | O_NOFOLLOW | SafeOpenFlags, 0);
      if (Descriptor >= 0) return Descriptor;
      if (errno != ENOENT) RaiseLockError(Path, Companion, std::strerror(errno));
    } else {
      if (!CreateMissing) return -1;
      const int Descriptor =
          Calls.Open(Companion.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | SafeOpenFlags, 0666);
      if (Descriptor >= 0) return Descriptor;
      // What keeps a new file from the directory concerns the file written as much.
      if (errno != EEXIST) RaiseFileError("write", Path, errno);
    }
    // Removed or made by another writer between the look and the open: look again.
  }
}

// The exclusive lock of the companion "<target>.lock", held for the whole read, write and
// rename. The target itself cannot carry the lock: every replacement gives its name a new
// file, and a writer waiting on the old one would then read stale content.
class TCompanionLock {
 public:
  TCompanionLock(TFileSystemCalls& Calls, const std::string& Target, const std::string& Path)
      : Companion(Calls, OpenCompanion(Calls, Path, CompanionOf(Target), true))
  {
    struct stat Status;
    if (::fstat(Companion.Get(), &Status) != 0) RaiseFileError("write", Path, errno);
    RequireRegularCompanion(Path, CompanionOf(Target), Status);
    while (Calls.Lock(Companion.Get()) != 0)
      if (errno != EINTR) RaiseLockError(Path, CompanionOf(Target), std::strerror(errno));
  }

 private:
  TDescriptor Companion;
};

struct TExistingFile {
  struct stat Status;
  std::optional<std::string> Content;  // when asked for
};

// The target as the lock holder finds it: nothing when there is none. Anything but a regular
// file that this process may write is refused.
std::optional<TExistingFile> OpenExistingTarget(TFileSystemCalls& Calls, const std::string& Target,
                                                const std::string& Path, bool ReadContent)
{
  const std::optional<struct stat> Status = RegularFileOrNothing("write", Target, Path);
  if (!Status) return std::nullopt;
  TExistingFile Existing{*Status, std::nullopt};
  // Opened for writing although only read: this open asks whether the process may write the
  // file, which the rename over it would never ask.
  TDescriptor File(Calls, Calls.Open(Target.c_str(), O_RDWR | O_NOFOLLOW | SafeOpenFlags, 0));
  if (File.Get() < 0) RaiseFileError("write", Path, errno);
  if (::fstat(File.Get(), &Existing.Status) != 0) RaiseFileError("write", Path, errno);
  RequireRegularFile("write", Path, Existing.Status);
  if (ReadContent) {
    RequireReadableSize(Path, Existing.Status);
    Existing.Content = ReadToEnd(Calls, File.Get(), Path);
  }
  return Existing;
}

void WriteAll(TFileSystemCalls& Calls, int Descriptor, const std::string& Content, const std::string& Path)
{
  size_t Written = 0;
  while (Written < Content.size()) {
    const ssize_t Count = Calls.Write(Descriptor, Content.data() + Written, Content.size() - Written);
    if (Count < 0 && errno == EINTR) continue;
    if (Count <= 0) RaiseFileError("write", Path, Count < 0 ? errno : ENOSPC);
    Written += static_cast<size_t>(Count);
  }
}

// Whether the process may act on any file as its owner would (CAP_FOWNER), as root may.
bool MayActAsAnyOwner()
{
  __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct Data[_LINUX_CAPABILITY_U32S_3] = {};
  return ::syscall(SYS_capget, &Header, Data) == 0 && (Data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32)));
}

// In a sticky directory (as /tmp) only the file's owner, the directory's owner or a process
// with CAP_FOWNER may rename over a file, whatever the file's own mode allows.
void RequireMayRenameOver(const std::string& Directory, const struct stat& File, const std::string& Path)
{
  struct stat Status;
  if (::stat(Directory.c_str(), &Status) != 0) RaiseFileError("write", Path, errno);
  const uid_t User = ::geteuid();
  if ((Status.st_mode & S_ISVTX) && File.st_uid != User && Status.st_uid != User && !MayActAsAnyOwner())
    RaiseFileError("write", Path, EPERM);
}

std::string RandomTemporaryName(const std::string& Target)
{
  static constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device Random;
  std::string Name = Target + ".";
  for (int Letter = 0; Letter < 12; ++Letter) Name += Letters[Random() % Letters.size()];
  return Name + ".tmp";
}

// The new content's file, in the target's directory so that the rename stays within one file
// system. It has no name where the file system allows that (O_TMPFILE), so that a process
// killed while it writes leaves nothing behind; elsewhere it gets a random name, created
// exclusively and never through a link someone planted there. Removed unless renamed.
class TTemporaryFile {
 public:
  TTemporaryFile(TFileSystemCalls& Calls, const std::string& Target, const std::string& Path, mode_t Mode)
      : Calls(Calls), Target(Target), Path(Path), File(Calls, Create(Mode))
  {
  }
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;
  ~TTemporaryFile()
  {
    if (!Name.empty()) Calls.Unlink(Name.c_str());
  }

  // The old file's permissions, and its owner and group where the process may set them.
  void TakeOwnerAndModeOf(const struct stat& Old)
  {
    mode_t Mode = Old.st_mode & 0777;
    // Only root may give a file away, and a user only to a group of their own. Where not
    // even the group can be kept, its rights must not pass to this process's group.
    if (::fchown(File.Get(), Old.st_uid, Old.st_gid) != 0 &&
        ::fchown(File.Get(), static_cast<uid_t>(-1), Old.st_gid) != 0)
      Mode &= ~mode_t{S_IRWXG};
    if (Calls.SetMode(File.Get(), Mode) != 0) RaiseFileError("write", Path, errno);
  }

  void Write(const std::string& Content) { WriteAll(Calls, File.Get(), Content, Path); }

  // Flushes the content to disk and renames the file over the target.
  void RenameOverTarget()
  {
    if (Calls.Fsync(File.Get()) != 0) RaiseFileError("write", Path, errno);
    if (Name.empty()) GiveName();
    if (File.Close() != 0) RaiseFileError("write", Path, errno);
    if (Calls.Rename(Name.c_str(), Target.c_str()) != 0) RaiseFileError("write", Path, errno);
    Name.clear();
  }

 private:
  int Create(mode_t Mode)
  {
    const int Unnamed = Calls.Open(DirectoryOf(Target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, Mode);
    if (Unnamed >= 0) return Unnamed;
    // The kernel or the file system has no unnamed files.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) RaiseFileError("write", Path, errno);
    for (int Attempt = 0; Attempt < TemporaryNameAttempts; ++Attempt) {
      const std::string Candidate = RandomTemporaryName(Target);
      const int Named = Calls.Open(Candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, Mode);
      if (Named >= 0) {
        Name = Candidate;
        return Named;
      }
      if (errno != EEXIST) RaiseFileError("write", Path, errno);
    }
    RaiseFileError("write", Path, EEXIST);
  }

  // A rename needs a name: the unnamed file gets one only now, once its content is whole.
  void GiveName()
  {
    const std::string Open = "/proc/self/fd/" + std::to_string(File.Get());
    for (int Attempt = 0; Attempt < TemporaryNameAttempts; ++Attempt) {
      const std::string Candidate = RandomTemporaryName(Target);
      if (Calls.Link(Open.c_str(), Candidate.c_str()) == 0) {
        Name = Candidate;
        return;
      }
      if (errno != EEXIST) RaiseFileError("write", Path, errno);
    }
    RaiseFileError("write", Path, EEXIST);
  }

  TFileSystemCalls& Calls;
  const std::string& Target;
  const std::string& Path;
  std::string Name;  // empty while the file has none, and once it is renamed
  TDescriptor File;
};

// Makes the rename itself durable. The new content is in place already, so a failure here
// changes nothing the caller could act on.
void SyncDirectoryOf(TFileSystemCalls& Calls, const std::string& Target)
{
  const TDescriptor Directory(Calls, Calls.Open(DirectoryOf(Target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (Directory.Get() >= 0) Calls.Fsync(Directory.Get());
}

// The steps that UpdateFile and ReplaceFile share. Only a content made from the old one
// needs the lock; a plain replacement is whole whichever of two writers renames last.
void ReplaceTarget(const std::string& Path, bool ReadOld, const TUpdate& Update, TFileSystemCalls& Calls)
{
  const std::string Target = FollowLinks(Path);
  std::optional<TCompanionLock> Lock;
  if (ReadOld) {
    // Nothing is made beside a target that is no regular file: a report linked to a device
    // must not leave a lock among the devices.
    RegularFileOrNothing("write", Target, Path);
    Lock.emplace(Calls, Target, Path);
  }
  const std::optional<TExistingFile> Existing = OpenExistingTarget(Calls, Target, Path, ReadOld);
  // An existing file's content is private to its owner until its own mode is given to it.
  TTemporaryFile Temporary(Calls, Target, Path, Existing ? 0600 : 0666);
  if (Existing) Temporary.TakeOwnerAndModeOf(Existing->Status);
  const std::optional<std::string> NoFile;
  Temporary.Write(Update(Existing ? Existing->Content : NoFile));
  Temporary.RenameOverTarget();
  SyncDirectoryOf(Calls, Target);
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& Path, TFileSystemCalls& Calls, size_t MaxBytes)
{
  const TDescriptor File(Calls, Calls.Open(Path.c_str(), O_RDONLY | SafeOpenFlags, 0));
  if (File.Get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    RaiseFileError("read", Path, errno);
  }
  struct stat Status;
  if (::fstat(File.Get(), &Status) != 0) RaiseFileError("read", Path, errno);
  RequireRegularFile("read", Path, Status);
  RequireReadableSize(Path, Status, MaxBytes);
  return ReadToEnd(Calls, File.Get(), Path, MaxBytes);
}

void UpdateFile(const std::string& Path, const TUpdate& Update, TFileSystemCalls& Calls)
{
  ReplaceTarget(Path, true, Update, Calls);
}

void ReplaceFile(const std::string& Path, const std::string& Content, TFileSystemCalls& Calls)
{
  ReplaceTarget(
      Path, false, [&Content](const std::optional<std::string>&) { return Content; }, Calls);
}

void CheckFileCanBeReplaced(const std::string& Path, TFileSystemCalls& Calls)
{
  const std::string Target = FollowLinks(Path);
  const std::optional<TExistingFile> Existing = OpenExistingTarget(Calls, Target, Path, false);
  if (Existing) RequireReadableSize(Path, Existing->Status);
  // The temporary file and the lock's companion are made in the target's directory.
  const std::string Directory = DirectoryOf(Target);
  if (::faccessat(AT_FDCWD, Directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) RaiseFileError("write", Path, errno);
  if (Existing) RequireMayRenameOver(Directory, Existing->Status, Path);
  const TDescriptor Lock(Calls, OpenCompanion(Calls, Path, CompanionOf(Target), false));
}

namespace {

// A character device or a FIFO: a stream that output is poured into, never a file to replace.
bool IsStream(const std::string& Target)
{
  struct stat Status;
  return ::stat(Target.c_str(), &Status) == 0 && (S_ISCHR(Status.st_mode) || S_ISFIFO(Status.st_mode));
}

}  // namespace

void WriteOutputFile(const std::string& Path, const std::string& Content, TFileSystemCalls& Calls)
{
  const std::string Target = FollowLinks(Path);
  if (!IsStream(Target)) return ReplaceFile(Path, Content, Calls);
  // Without O_NONBLOCK: a FIFO is written once its reader has come, as a shell redirection does.
  TDescriptor Stream(Calls, Calls.Open(Target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC, 0));
  if (Stream.Get() < 0) RaiseFileError("write", Path, errno);
  WriteAll(Calls, Stream.Get(), Content, Path);
  if (Stream.Close() != 0) RaiseFileError("write", Path, errno);
}

void CheckOutputFileCanBeWritten(const std::string& Path, TFileSystemCalls& Calls)
{
  const std::string Target = FollowLinks(Path);
  if (!IsStream(Target)) return CheckFileCanBeReplaced(Path, Calls);
  if (::faccessat(AT_FDCWD, Target.c_str(), W_OK, AT_EACCESS) != 0) RaiseFileError("write", Path, errno);
}
void CheckRegularFileOrNothing(const std::string& Path) { RegularFileOrNothing("use", FollowLinks(Path, "use"), Path); }

std::optional<std::string> DeleteFileIfExists(const std::string& Path)
{
  try {
    struct stat Status;
    if (::lstat(Path.c_str(), &Status) != 0) {
      if (errno == ENOENT) return std::nullopt;
      RaiseFileError("delete", Path, errno);
    }
    // A directory or a device of that name is not a report file, whatever it is called.
    if (!S_ISLNK(Status.st_mode)) RequireRegularFile("delete", Path, Status);
    if (::unlink(Path.c_str()) != 0 && errno != ENOENT) RaiseFileError("delete", Path, errno);
    return std::nullopt;
  } catch (const TFileError& Error) {
    return Error.what();
  }
}

int OpenForReading(const std::string& Path)
{
  const int Descriptor = ::open(Path.c_str(), O_RDONLY | SafeOpenFlags);
  if (Descriptor < 0) return -1;
  struct stat Status;
  if (::fstat(Descriptor, &Status) == 0 && S_ISFIFO(Status.st_mode)) {
    pollfd Waiting{Descriptor, POLLIN, 0};
    int Ready;
    while ((Ready = ::poll(&Waiting, 1, static_cast<int>(FifoWriterPatience.count()))) < 0 && errno == EINTR) {}
    if (Ready == 0) {
      ::close(Descriptor);
      errno = ETIMEDOUT;
      return -1;
    }
  }
  ::fcntl(Descriptor, F_SETFL, ::fcntl(Descriptor, F_GETFL) & ~O_NONBLOCK);
  return Descriptor;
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
