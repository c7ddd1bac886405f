#pragma once
// The addresses Ringbook handed to the browser. The test prefix's browser is scripts/record-browser, a
// Linux script that appends each address to the file named by QV590_BROWSER_LOG; this points that
// variable at a file of the test's own before Ringbook starts (Wine passes it on to Linux programs).
#include <filesystem>
#include <string>
#include <vector>

namespace ringbook_e2e {

class BrowserLog {
 public:
  explicit BrowserLog(const std::filesystem::path& folder);
  ~BrowserLog();
  BrowserLog(const BrowserLog&) = delete;
  BrowserLog& operator=(const BrowserLog&) = delete;

  // Where the recorder writes, as Linux sees it; empty when not running under Wine.
  const std::string& unixPath() const { return unixPath_; }
  std::vector<std::string> Lines() const;
  // The browser runs after the shell call has returned: waits until at least count addresses arrived.
  std::vector<std::string> WaitForLines(std::size_t count) const;

 private:
  std::filesystem::path path_;
  std::string unixPath_;
};

}  // namespace ringbook_e2e
