#pragma once
// The program Wine's winebrowser runs for an address (HKCU\Software\Wine\WineBrowser, value Browsers),
// swapped for one test and put back as it was when the object goes.
#include <optional>
#include <string>

namespace qv590::e2e {

class BrowserSetting {
 public:
  BrowserSetting();
  ~BrowserSetting();
  BrowserSetting(const BrowserSetting&) = delete;
  BrowserSetting& operator=(const BrowserSetting&) = delete;

  // The value found at the start (a Linux path to the test run's recorder), if there was one.
  const std::optional<std::wstring>& Original() const { return original_; }
  // The Linux folder of the original browser program: where the project's stand-in browsers lie.
  std::wstring OriginalFolder() const;
  bool Use(const std::wstring& browsers) const;

 private:
  std::optional<std::wstring> original_;
};

}  // namespace qv590::e2e
