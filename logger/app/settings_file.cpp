#include "logger/app/settings_file.h"

#include <optional>

#include "base/wipe.h"
#include "logger/app/ini_file.h"
#include "logger/app/password_protection.h"
#include "logger/app/win32_files.h"
#include "logger/core/app_directory.h"

namespace qv590::logger {
namespace {

constexpr char kMqttSection[] = "mqtt";  // kSettingsSection, as the file's names are compared

// Replaces the clear password with its protected form, so the clear text stays in the file only until the
// first start; the file keeps its encoding, line ends and every other line. When the file or its folder cannot
// be written, the password stays as the administrator wrote it.
void ProtectPasswordInFile(const std::wstring& path, IniText& ini, const std::string& password) {
  const std::optional<std::wstring> stored = ProtectPassword(password);
  if (!stored) return;
  ini.Set(kMqttSection, "password_protected", *stored);
  ini.Remove(kMqttSection, "password");
  std::string bytes = ini.Bytes();
  ReplaceFileAtomically(path, bytes);
  WipeString(bytes);
}

std::wstring DirectoryOf(LoggerPlatform& platform) {
  // A program folder that is not known holds no settings: Ringbook as ever.
  return AppDirectoryOf(platform.ModulePath()).value_or(std::wstring());
}

std::wstring PathIn(const std::wstring& directory) {
  return directory.empty() ? std::wstring() : directory + L"\\" + kSettingsFileName;
}

}  // namespace

std::wstring ComputerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD length = static_cast<DWORD>(std::size(name));
  return GetComputerNameW(name, &length) ? std::wstring(name, length) : std::wstring();
}

SettingsFile ReadSettingsFile(LoggerPlatform& platform) {
  const std::wstring directory = DirectoryOf(platform);
  const std::wstring path = PathIn(directory);
  // A file that is there but cannot be read counts as an empty one: Ringbook as ever, templates on as for any file.
  std::optional<IniText> ini;
  if (!path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
    std::optional<std::string> bytes = ReadIniBytes(path);
    ini.emplace(bytes ? std::string_view(*bytes) : std::string_view());
    if (bytes) WipeString(*bytes);
  }
  SettingsFile file{directory, path, ReadRingbookSettings(ini, ComputerName(), directory, UnprotectPassword)};
  if (ini && file.settings.mqtt.passwordInClear) ProtectPasswordInFile(path, *ini, *file.settings.mqtt.passwordInClear);
  return file;
}

}  // namespace qv590::logger
