/*
 * Works out where the call history lives, from the program's folder and the [history] section.
 * Settings already read at start and a fresh read of the file both end in SetupIn, so the two
 * agree on the folder and on when there is no history. The window's place goes back into the same
 * file, and the file's text is wiped from memory after use because it can hold a password.
 */
#include "logger/app/history_setup.h"

#include "base/wipe.h"
#include "logger/app/win32_files.h"
#include "logger/core/app_directory.h"
#include "logger/settings/ini_text.h"
#include "logger/settings/mqtt_settings.h"

namespace qv590::logger {
namespace {

std::optional<HistorySetup> SetupIn(const std::wstring& directory, const std::wstring& iniPath,
                                    const history::HistorySettings& settings, std::string desk) {
  if (directory.empty() || !settings.on) return std::nullopt;
  return HistorySetup{settings, std::move(desk), directory + L"\\History", iniPath};
}

}  // namespace

std::optional<HistorySetup> HistorySetupOf(const SettingsFile& file) {
  return SetupIn(file.directory, file.path, file.settings.history, file.settings.Desk());
}

std::optional<HistorySetup> ReadHistorySetup(LoggerPlatform& platform) {
  const std::optional<std::wstring> directory = AppDirectoryOf(platform.ModulePath());
  if (!directory) return std::nullopt;
  const std::wstring path = *directory + L"\\" + kSettingsFileName;
  std::optional<IniText> ini;
  // A file that is there but cannot be read counts as an empty one, as at start.
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
    std::optional<std::string> bytes = ReadWholeFile(path);
    ini.emplace(bytes ? std::string_view(*bytes) : std::string_view());
    if (bytes) WipeString(*bytes);
  }
  // ini is nullopt for a missing file but an empty text for an unreadable one, so the reader of
  // the settings can tell the two apart.
  return SetupIn(*directory, path, history::ReadHistorySettings(ini), {});
}

void SaveHistoryWindowPlace(const std::wstring& iniPath, const history::WindowPlace& place) {
  std::optional<std::string> bytes = ReadWholeFile(iniPath);
  if (!bytes) return;
  IniText ini(*bytes);
  WipeString(*bytes);
  // Text in an unknown encoding cannot be written back faithfully, so the file stays as it is.
  if (ini.encoding() == IniText::Encoding::Unknown) return;
  const std::optional<SettingText> before = ini.Value("history", "window");
  const std::string text = history::WindowPlaceText(place);
  const std::wstring wide(text.begin(), text.end());
  // An unchanged place costs no write.
  if (before && before->text == wide) return;
  ini.Set("history", "window", wide);
  std::string after = ini.Bytes();
  ReplaceFileAtomically(iniPath, after);
  WipeString(after);
}

}  // namespace qv590::logger
