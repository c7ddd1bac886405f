#include "logger/app/ini_file.h"

#include "base/utf8.h"
#include "base/wipe.h"
#include "logger/app/win32_files.h"
#include "logger/settings/ini_text.h"

namespace qv590::logger {

std::optional<std::string> ReadIniBytes(const std::wstring& path) {
  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
  SecureZeroMemory(buffer, sizeof buffer);
  return bytes;
}

std::optional<std::wstring> ReadIniValue(const std::wstring& path, const wchar_t* section, const wchar_t* key) {
  std::optional<std::string> bytes = ReadIniBytes(path);
  if (!bytes) return std::nullopt;
  const IniText ini(*bytes);
  WipeString(*bytes);
  std::optional<SettingText> value = ini.Value(Utf8FromWide(section), Utf8FromWide(key));
  if (!value) return std::nullopt;
  return std::move(value->text);
}

}  // namespace qv590::logger
