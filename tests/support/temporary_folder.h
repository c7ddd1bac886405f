#pragma once
// A fresh, empty folder under the system's temporary folder for one test, removed with everything in it when
// the object goes. Portable: native unit tests and the Windows programs' tests under Wine use the same one.
#include <filesystem>

namespace qv590::testing {

class TemporaryFolder {
 public:
  TemporaryFolder();  // throws std::filesystem::filesystem_error when no folder can be made
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace qv590::testing
