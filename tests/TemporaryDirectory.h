// A directory of its own for one test, under the system's temporary directory, removed with
// everything in it when the object goes. It is the path itself, so a test writes
// Directory / "name" as with any path.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

class TTemporaryDirectory : public std::filesystem::path {
 public:
  // Named vemrix-<Purpose>-<six random characters>, created afresh (mkdtemp), so that no two
  // tests or test programs running at once can share one.
  explicit TTemporaryDirectory(const std::string& Purpose) : path(Create(Purpose)) {}
  ~TTemporaryDirectory()
  {
    std::error_code Ignored;
    std::filesystem::remove_all(*this, Ignored);
  }
  TTemporaryDirectory(const TTemporaryDirectory&) = delete;
  TTemporaryDirectory& operator=(const TTemporaryDirectory&) = delete;

 private:
  static std::filesystem::path Create(const std::string& Purpose)
  {
    std::string Template = (std::filesystem::temp_directory_path() / ("vemrix-" + Purpose + "-XXXXXX")).string();
    if (!mkdtemp(Template.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + Template);
    return Template;
  }
};
