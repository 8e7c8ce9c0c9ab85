// Files as the report writing needs them: whole-file reads, replacement that never leaves a
// torn file, deletion, and where the running executable lives. The system calls sit behind
// a seam, so that tests can make any one of them fail.
#pragma once

#include <sys/types.h>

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
};

TFileSystemCalls& SystemFileCalls();

// A file that could not be read or written; the message names the file and the reason.
class TFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The whole content of the file, or nothing when it does not exist.
std::optional<std::string> ReadWholeFile(const std::string& Path,
                                         TFileSystemCalls& Calls = SystemFileCalls());

// Replaces the file's content: the new content goes to a temporary file in the same
// directory, is flushed to disk and renamed over the old file. On any failure the old file
// keeps exactly its bytes, the temporary file is removed and TFileError is raised.
void ReplaceFile(const std::string& Path, const std::string& Content,
                 TFileSystemCalls& Calls = SystemFileCalls());

// Deletes the file if it exists; a failure is ignored.
void DeleteFileIfExists(const std::string& Path);

// The running executable's file name without its directory, and its directory.
std::string ExecutableFileName();
std::string ExecutableDirectory();
