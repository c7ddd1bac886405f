#include "logger/app/ini_file.h"

#include "base/utf8.h"
#include "base/wipe.h"
#include "logger/app/win32_files.h"
#include "logger/settings/ini_text.h"

namespace qv590::logger {

std::optional<std::wstring> ReadIniValue(const std::wstring& path, const wchar_t* section, const wchar_t* key) {
  std::optional<std::string> bytes = ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  const IniText ini(*bytes);
  WipeString(*bytes);
  std::optional<SettingText> value = ini.Value(Utf8FromWide(section), Utf8FromWide(key));
  if (!value) return std::nullopt;
  return std::move(value->text);
}

}  // namespace qv590::logger
