#include "logger/core/url_setting.h"

#include <algorithm>

#include "logger/core/app_directory.h"

namespace qv590::logger {

namespace {

bool StartsSurrogatePair(std::wstring_view text, std::size_t at) {
  return at + 1 < text.size() && text[at] >= 0xD800 && text[at] <= 0xDBFF && text[at + 1] >= 0xDC00 &&
         text[at + 1] <= 0xDFFF;
}

// The text in the system code page, cut to at most limit bytes between two characters: a double-byte
// character is kept whole or left out, never split.
std::string NarrowWithin(LoggerPlatform& platform, std::wstring_view text, std::size_t limit) {
  std::string bytes = platform.NarrowAnsi(text);
  if (bytes.size() <= limit) return bytes;
  bytes.clear();
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t units = StartsSurrogatePair(text, at) ? 2 : 1;
    const std::string character = platform.NarrowAnsi(text.substr(at, units));
    if (bytes.size() + character.size() > limit) break;
    bytes += character;
    at += units;
  }
  return bytes;
}

}  // namespace

UrlSetting::UrlSetting(LoggerPlatform& platform) : platform_(platform) {}

void UrlSetting::Load(LoggerView& view) {
  const std::optional<std::wstring> path = SettingFilePath();
  if (!path) return;
  const std::optional<std::string> content = platform_.ReadFilePrefix(*path, kUrlFileReadLimit);
  if (!content) return;
  // The stored bytes are a C string: a NUL ends the text.
  const std::string_view text(content->data(), std::min(content->find('\0'), content->size()));
  view.SetFieldText(LoggerField::OpenUrl, platform_.WidenAnsi(text));
}

void UrlSetting::Save(const std::wstring& fieldText) {
  urlBase_ = NarrowWithin(platform_, fieldText, kUrlBaseLimit);
  urlBaseText_ = platform_.WidenAnsi(urlBase_);  // once per edit, not once per call
  const std::optional<std::wstring> path = SettingFilePath();
  if (!path) return;
  platform_.ReplaceFile(*path, urlBase_);  // a failed write keeps the old file; urlBase follows the field anyway
}

const std::string& UrlSetting::UrlBase() const { return urlBase_; }

std::optional<std::wstring> UrlSetting::SettingFilePath() const {
  const std::optional<std::wstring> appDirectory = AppDirectoryOf(platform_.ModulePath());
  if (!appDirectory) return std::nullopt;
  std::wstring path = *appDirectory + L"\\url.usb";
  if (!FitsPathBuffer(path)) return std::nullopt;
  return path;
}

}  // namespace qv590::logger
