// Files as the report writing needs them: whole-file reads, replacement that never leaves a
// torn file and never loses a concurrent writer's content, deletion, and where the running
// executable lives. The system calls sit behind a seam, so that tests can make any one of
// them fail.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

class TFileSystemCalls {
 public:
  virtual ~TFileSystemCalls() = default;
  virtual int Open(const char* Path, int Flags, mode_t Mode);
  virtual ssize_t Read(int Descriptor, void* Buffer, size_t Size);
  virtual ssize_t Write(int Descriptor, const void* Data, size_t Size);
  virtual int Fsync(int Descriptor);
  virtual int Close(int Descriptor);
  virtual int Rename(const char* From, const char* To);
  virtual int Unlink(const char* Path);
  // flock(LOCK_EX): waits until no other open file holds the lock.
  virtual int Lock(int Descriptor);
  // Gives an open file a name: linkat(From, To) following the link From.
  virtual int Link(const char* From, const char* To);
  virtual int SetMode(int Descriptor, mode_t Mode);
};

TFileSystemCalls& SystemFileCalls();

// A file that could not be read or written; the message names the file and the reason.
class TFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// More than any report file grows to in years of runs: a file beyond it is not one of ours,
// and reading it whole must not exhaust the memory.
inline constexpr size_t MaxFileBytes = size_t{256} << 20;

// The whole content of the regular file, or nothing when it does not exist. Anything else at
// the name (a FIFO, a device, a directory) or a file of more than MaxBytes raises
// TFileError; nothing waits for a writer.
std::optional<std::string> ReadWholeFile(const std::string& Path, TFileSystemCalls& Calls = SystemFileCalls(),
                                         size_t MaxBytes = MaxFileBytes);

// Replaces the file's content with what Update makes of the current content (nothing when
// there is no file). A symbolic link at Path is followed and its target replaced; the link
// stays. The whole step holds the exclusive lock of the companion "<target>.lock", so that
// of two runs that update one file at the same time the later starts from what the earlier
// wrote. The lock is taken only once the target is known to be a regular file or nothing;
// a companion that is no regular file is refused, naming it. The new content goes to a file in the target's directory
// that nobody else can have opened, is flushed to disk, gets the old file's mode and, where the process may set it, its
// owner, and is renamed over the target. On any failure the file keeps exactly its bytes, no
// temporary file is left and TFileError is raised; a file the process may not write is such
// a failure.
void UpdateFile(const std::string& Path,
                const std::function<std::string(const std::optional<std::string>& Old)>& Update,
                TFileSystemCalls& Calls = SystemFileCalls());

// UpdateFile with a content that does not depend on the old one, which is not read; no lock
// is taken, since of two such writers the later simply wins.
void ReplaceFile(const std::string& Path, const std::string& Content, TFileSystemCalls& Calls = SystemFileCalls());

// Raises the TFileError that UpdateFile would raise now for a place it cannot write (a
// directory without write permission, a file the process may not write or, in a sticky
// directory, not replace, a name that is not a regular file, a file too large to read, a
// companion lock that is no regular file or cannot be opened), so that a long run can find
// out before it starts. The message names the file at fault. Nothing is changed.
void CheckFileCanBeReplaced(const std::string& Path, TFileSystemCalls& Calls = SystemFileCalls());

// Output to a place a user names: a character device or a FIFO there (/dev/null, a terminal, a
// named pipe) is written in place, as a shell redirection would write it; any other name is
// replaced whole by ReplaceFile. Raises TFileError when the output is not all written.
void WriteOutputFile(const std::string& Path, const std::string& Content, TFileSystemCalls& Calls = SystemFileCalls());
// Raises the TFileError that WriteOutputFile would raise now for a place it cannot write.
void CheckOutputFileCanBeWritten(const std::string& Path, TFileSystemCalls& Calls = SystemFileCalls());
// Raises TFileError ("Cannot use file ...") when the name, its symbolic links followed,
// stands for anything but a regular file or nothing: a directory, a FIFO, a device, a loop.
// Nothing is opened.
void CheckRegularFileOrNothing(const std::string& Path);

// Deletes the regular file or the symbolic link (not its target) at Path, if there is one.
// Anything else at the name (a directory, a FIFO, a device) stays. Nothing when the name is
// free afterwards; otherwise the message that says what stays and why.
std::optional<std::string> DeleteFileIfExists(const std::string& Path);

// How long a read of a FIFO waits for a program to write to it before it gives up.
inline constexpr std::chrono::milliseconds FifoWriterPatience{2000};

// Opens Path for reading and gives its descriptor, which the caller closes; -1 and errno when
// it cannot be opened. The open never waits for the other end of a FIFO: one that no program
// writes to within FifoWriterPatience gives ETIMEDOUT. Reads from the descriptor block as
// usual.
int OpenForReading(const std::string& Path);

// The running executable's file name without its directory, and its directory.
std::string ExecutableFileName();
std::string ExecutableDirectory();
