/*
 * Swaps one per-user registry string and restores it: the constructor keeps what was there, Use
 * overwrites it, and the destructor writes the kept text back.
 */
#include "tests/e2e/faults/browser_setting.h"

#include <windows.h>

namespace qv590::e2e {
namespace {

constexpr wchar_t kKey[] = L"Software\\Wine\\WineBrowser";
constexpr wchar_t kValue[] = L"Browsers";

std::optional<std::wstring> ReadSetting() {
  wchar_t text[2048] = {};
  DWORD size = sizeof(text) - sizeof(wchar_t);
  if (RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(text);
}

bool WriteSetting(const std::wstring& browsers) {
  // The registry counts bytes and wants the terminating null included: two characters take (2 + 1)
  // * 2 = 6 bytes.
  const auto bytes = static_cast<DWORD>((browsers.size() + 1) * sizeof(wchar_t));
  return RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_SZ, browsers.c_str(), bytes) == ERROR_SUCCESS;
}

}  // namespace

BrowserSetting::BrowserSetting() : original_(ReadSetting()) {}

BrowserSetting::~BrowserSetting() {
  if (original_) {
    WriteSetting(*original_);
  } else {
    // There was no value at the start, so removing it restores that state; an empty string would
    // still be a value.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue);
  }
}

std::wstring BrowserSetting::OriginalFolder() const {
  if (!original_) return {};
  // A text such as "/opt/x/recorder" gives "/opt/x"; one without a slash gives an empty folder.
  const std::size_t slash = original_->find_last_of(L'/');
  return slash == std::wstring::npos ? std::wstring() : original_->substr(0, slash);
}

bool BrowserSetting::Use(const std::wstring& browsers) const { return WriteSetting(browsers); }

}  // namespace qv590::e2e
