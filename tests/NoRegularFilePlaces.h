// The kinds of place a file the program writes can find at its name that are no regular
// file: a FIFO, a directory, links to a device and to a FIFO. Each is made inside the test's
// own directory (the device too, where root may make one), so that a writer that wrongly
// went through one could harm nothing outside it. Whatever writes there must leave each
// exactly as it was.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct TNoRegularFilePlace {
  const char* Place;
  const char* Reason;  // why a writer refuses it, as the system says it
  std::function<void(const std::filesystem::path& Name)> Make;
  std::function<void(const std::filesystem::path& Name)> ExpectUntouched;
};

inline mode_t FileTypeAt(const std::filesystem::path& Path)
{
  struct stat Status;
  return ::lstat(Path.c_str(), &Status) == 0 ? Status.st_mode & S_IFMT : 0;
}

// The places, each made at Name; what a link points to lies beside Name.
inline std::vector<TNoRegularFilePlace> NoRegularFilePlaces()
{
  namespace fs = std::filesystem;
  const auto Beside = [](const fs::path& Name, const char* Other) { return Name.parent_path() / Other; };
  // Root may make a device (one that reads nothing and swallows what is written); elsewhere
  // a FIFO stands in for it.
  const bool MayMakeDevices = ::geteuid() == 0;
  const mode_t DeviceType = MayMakeDevices ? S_IFCHR : S_IFIFO;
  return {
      {"a FIFO", "Not a regular file", [](const fs::path& Name) { ASSERT_EQ(::mkfifo(Name.c_str(), 0666), 0); },
       [](const fs::path& Name) { EXPECT_EQ(FileTypeAt(Name), S_IFIFO); }},
      {"a directory", "Is a directory", [](const fs::path& Name) { fs::create_directory(Name); },
       [](const fs::path& Name) { EXPECT_EQ(FileTypeAt(Name), S_IFDIR); }},
      {"a symbolic link to a device", "Not a regular file",
       [=](const fs::path& Name) {
         const fs::path Device = Beside(Name, "device");
         ASSERT_EQ(
             MayMakeDevices ? ::mknod(Device.c_str(), S_IFCHR | 0666, makedev(1, 3)) : ::mkfifo(Device.c_str(), 0666),
             0);
         fs::create_symlink(Device, Name);
       },
       [=](const fs::path& Name) {
         const fs::path Device = Beside(Name, "device");
         EXPECT_EQ(FileTypeAt(Device), DeviceType);
         EXPECT_EQ(fs::read_symlink(Name), Device);
         EXPECT_EQ(FileTypeAt(Device.string() + ".lock"), 0u) << "something was made beside the device";
       }},
      {"a relative symbolic link to a FIFO", "Not a regular file",
       [=](const fs::path& Name) {
         ASSERT_EQ(::mkfifo(Beside(Name, "fifo").c_str(), 0666), 0);
         fs::create_symlink("fifo", Name);
       },
       [=](const fs::path& Name) {
         EXPECT_EQ(FileTypeAt(Beside(Name, "fifo")), S_IFIFO);
         EXPECT_EQ(FileTypeAt(Name), S_IFLNK);
       }},
  };
}
