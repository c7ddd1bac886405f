#include "url_setting.h"

#include <algorithm>

#include "app_directory.h"

namespace qv590 {

UrlSetting::UrlSetting(LoggerPlatform& platform) : platform_(platform) {}

void UrlSetting::Load(LoggerView& view) {
  const std::wstring path = SettingFilePath();
  if (!FitsPathBuffer(path)) return;
  const std::optional<std::string> content = platform_.ReadFilePrefix(path, kUrlFileReadLimit);
  if (!content) return;
  // The stored bytes are a C string: a NUL ends the text.
  const std::string_view text(content->data(), std::min(content->find('\0'), content->size()));
  view.SetFieldText(LoggerField::OpenUrl, platform_.WidenAnsi(text));
}

void UrlSetting::OnUrlFieldChanged(const std::wstring& fieldText) {
  urlBase_ = platform_.NarrowAnsi(fieldText);
  if (urlBase_.size() > kUrlBaseLimit) urlBase_.resize(kUrlBaseLimit);
  const std::wstring path = SettingFilePath();
  if (!FitsPathBuffer(path)) return;
  platform_.ReplaceFile(path, urlBase_);  // a failed write keeps the old file; urlBase follows the field anyway
}

const std::string& UrlSetting::urlBase() const { return urlBase_; }

std::wstring UrlSetting::SettingFilePath() const {
  return AppDirectory(platform_.ModulePath()) + L"\\url.usb";
}

}  // namespace qv590
