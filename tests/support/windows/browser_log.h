#pragma once
// The addresses Ringbook handed to the browser. The test prefix's browser is tests/fixtures/record-browser, a
// Linux script that appends each address to $QV590_BROWSER_LOG, or to $WINEPREFIX.browser.log when that
// is unset. Wine starts Windows programs with their parent's Linux environment, so a variable a test sets
// while running never reaches the recorder: the file is the one the whole run was started with, and a
// test reads only what was appended after it began (desktop tests run one at a time).
#include <filesystem>
#include <string>
#include <vector>

namespace qv590::testing {

// A Linux path as Windows programs under Wine see it (Wine's own wine_get_dos_file_name); empty elsewhere.
std::filesystem::path WindowsPathOf(const std::string& unixPath);

class BrowserLog {
 public:
  BrowserLog();

  // The recorder's file as this test sees it; empty when not running under Wine.
  const std::filesystem::path& path() const { return path_; }
  // Addresses recorded since this object was made, oldest first.
  std::vector<std::string> Lines() const;
  // The browser runs after the shell call has returned: waits until at least count addresses arrived.
  std::vector<std::string> WaitForLines(std::size_t count) const;

 private:
  std::filesystem::path path_;
  std::size_t start_ = 0;
};

}  // namespace qv590::testing
