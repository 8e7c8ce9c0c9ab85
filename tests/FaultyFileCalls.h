// The file layer's system calls with a fault put in on purpose: the N-th call of one kind
// fails with a chosen error, as the disk or the kernel could make it fail. Reads and writes
// move at most a few bytes per call, so that a small file takes many of them and every one
// can be the one that fails. Each call is recorded with the file it concerns.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Files.h"

enum class TFileCall { Open, Read, Write, Fsync, Close, Rename, Lock, Link, SetMode };

// What a call concerns: the report file itself, the temporary file that replaces it, the
// companion that carries the lock, or the directory whose entry the rename changed.
enum class TFileRole { ReportFile, Temporary, Lock, Directory };

struct TFileCallRecord {
  TFileCall Call;
  TFileRole Role;
};

class TFaultyFileCalls final : public TFileSystemCalls {
 public:
  static constexpr size_t ChunkBytes = 64;

  // Without UnnamedFiles the calls act as a file system that has no O_TMPFILE.
  TFaultyFileCalls(std::string ReportFile, TFileCall FailingCall = TFileCall::Open, int FailingNumber = 0,
                   int Error = EIO, bool UnnamedFiles = true)
      : ReportFile(std::move(ReportFile)),
        FailingCall(FailingCall),
        CallsLeft(FailingNumber),
        Error(Error),
        UnnamedFiles(UnnamedFiles)
  {
  }

  int Open(const char* Path, int Flags, mode_t Mode) override
  {
    const bool Unnamed = (Flags & O_TMPFILE) == O_TMPFILE;
    if (Unnamed && !UnnamedFiles) {
      errno = EOPNOTSUPP;
      return -1;
    }
    const TFileRole Role = Path == ReportFile                               ? TFileRole::ReportFile
                           : Unnamed || std::string(Path).ends_with(".tmp") ? TFileRole::Temporary
                           : std::string(Path).ends_with(".lock")           ? TFileRole::Lock
                                                                            : TFileRole::Directory;
    if (Fails(TFileCall::Open, Role)) return -1;
    const int Descriptor = TFileSystemCalls::Open(Path, Flags, Mode);
    if (Descriptor >= 0) Roles[Descriptor] = Role;
    return Descriptor;
  }
  ssize_t Read(int Descriptor, void* Buffer, size_t Size) override
  {
    if (Fails(TFileCall::Read, Roles[Descriptor])) return -1;
    return TFileSystemCalls::Read(Descriptor, Buffer, std::min(Size, ChunkBytes));
  }
  ssize_t Write(int Descriptor, const void* Data, size_t Size) override
  {
    if (Fails(TFileCall::Write, Roles[Descriptor])) return -1;
    return TFileSystemCalls::Write(Descriptor, Data, std::min(Size, ChunkBytes));
  }
  int Fsync(int Descriptor) override
  {
    return Fails(TFileCall::Fsync, Roles[Descriptor]) ? -1 : TFileSystemCalls::Fsync(Descriptor);
  }
  int Close(int Descriptor) override
  {
    // A close that fails has released the descriptor all the same, as on Linux.
    const TFileRole Role = Roles[Descriptor];
    const int Result = TFileSystemCalls::Close(Descriptor);
    return Fails(TFileCall::Close, Role) ? -1 : Result;
  }
  int Rename(const char* From, const char* To) override
  {
    return Fails(TFileCall::Rename, TFileRole::Temporary) ? -1 : TFileSystemCalls::Rename(From, To);
  }
  int Lock(int Descriptor) override
  {
    return Fails(TFileCall::Lock, Roles[Descriptor]) ? -1 : TFileSystemCalls::Lock(Descriptor);
  }
  int Link(const char* From, const char* To) override
  {
    return Fails(TFileCall::Link, TFileRole::Temporary) ? -1 : TFileSystemCalls::Link(From, To);
  }
  int SetMode(int Descriptor, mode_t Mode) override
  {
    return Fails(TFileCall::SetMode, Roles[Descriptor]) ? -1 : TFileSystemCalls::SetMode(Descriptor, Mode);
  }

  std::vector<TFileCallRecord> Record;

 private:
  bool Fails(TFileCall Call, TFileRole Role)
  {
    Record.push_back({Call, Role});
    if (Call != FailingCall || CallsLeft == 0 || --CallsLeft != 0) return false;
    errno = Error;
    return true;
  }

  std::string ReportFile;
  TFileCall FailingCall;
  int CallsLeft;
  int Error;
  bool UnnamedFiles;
  std::map<int, TFileRole> Roles;
};

inline const char* FileCallName(TFileCall Call)
{
  const char* const Names[] = {"open", "read", "write", "fsync", "close", "rename", "lock", "link", "set mode"};
  return Names[static_cast<int>(Call)];
}

// A failure the user must hear of: any but the closes of the report file after it was read
// (its content is in hand) and of the lock's companion (closing releases the lock all the
// same), and the calls that make the rename durable (the new content is in place already).
inline bool FailureMustReachTheUser(const TFileCallRecord& Failing)
{
  if (Failing.Role == TFileRole::Directory) return false;
  const bool ClosesWhatWasOnlyRead = Failing.Role == TFileRole::ReportFile || Failing.Role == TFileRole::Lock;
  return !(ClosesWhatWasOnlyRead && Failing.Call == TFileCall::Close);
}

// The entries beside FileName and its lock's companion in FileName's directory: temporary
// files left behind, and anything else the file step should not have made.
inline std::vector<std::string> StrayEntriesBeside(const std::string& FileName)
{
  std::vector<std::string> Stray;
  for (const auto& Entry : std::filesystem::directory_iterator(std::filesystem::path(FileName).parent_path()))
    if (Entry.path() != FileName && Entry.path() != FileName + ".lock") Stray.push_back(Entry.path().string());
  return Stray;
}

// Runs FileStep, the step that appends a section to FileName, once for every system call it
// makes, with that call failing, each time on a file holding OldBytes (on a file system
// without O_TMPFILE unless UnnamedFiles). After each the file
// holds either exactly OldBytes (no file at all for none), and the step raised TFileError
// naming the file and the reason, or OldBytes and then the whole section (ExpectedSection,
// asked after the step); no temporary file is left.
inline void ExpectEveryFailedCallLeavesOldBytesOrTheWholeSection(const std::string& FileName,
                                                                 const std::string& OldBytes,
                                                                 const std::function<void(TFileSystemCalls&)>& FileStep,
                                                                 const std::function<std::string()>& ExpectedSection,
                                                                 bool UnnamedFiles = true)
{
  const auto WriteOldBytes = [&] {
    std::filesystem::remove(FileName);
    if (!OldBytes.empty()) ReplaceFile(FileName, OldBytes);
  };
  WriteOldBytes();
  TFaultyFileCalls Counting(FileName, TFileCall::Open, 0, EIO, UnnamedFiles);
  FileStep(Counting);
  ASSERT_EQ(ReadWholeFile(FileName), OldBytes + ExpectedSection()) << "the step without a fault";
  const std::optional<std::string> OldFile = OldBytes.empty() ? std::nullopt : std::optional<std::string>(OldBytes);

  std::map<TFileCall, int> Numbers;
  for (const TFileCallRecord& Failing : Counting.Record) {
    const int Number = ++Numbers[Failing.Call];
    const int Error = Number % 2 ? ENOSPC : EIO;
    SCOPED_TRACE(testing::Message() << FileCallName(Failing.Call) << " number " << Number << " fails with "
                                    << std::strerror(Error));
    WriteOldBytes();
    TFaultyFileCalls Calls(FileName, Failing.Call, Number, Error, UnnamedFiles);
    bool Raised = false;
    try {
      FileStep(Calls);
    } catch (const TFileError& Failure) {
      Raised = true;
      const std::string Message = Failure.what();
      EXPECT_NE(Message.find("\"" + FileName + "\""), std::string::npos) << Message;
      EXPECT_NE(Message.find(std::strerror(Error)), std::string::npos) << Message;
    }
    const std::optional<std::string> Content = ReadWholeFile(FileName);
    if (Raised) EXPECT_EQ(Content, OldFile);
    else EXPECT_EQ(Content, OldBytes + ExpectedSection());
    EXPECT_EQ(Raised, FailureMustReachTheUser(Failing));
    EXPECT_EQ(StrayEntriesBeside(FileName), std::vector<std::string>{}) << "a temporary file is left";
  }
}
