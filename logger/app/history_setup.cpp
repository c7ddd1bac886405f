#include "logger/app/history_setup.h"

#include "base/utf8.h"
#include "base/wipe.h"
#include "logger/app/ini_file.h"
#include "logger/app/win32_files.h"
#include "logger/core/app_directory.h"
#include "logger/settings/ini_text.h"
#include "logger/settings/mqtt_settings.h"

namespace qv590::logger {
namespace {

constexpr char kSection[] = "history";

}  // namespace

std::optional<HistorySetup> ReadHistorySetup(LoggerPlatform& platform) {
  const std::optional<std::wstring> directory = AppDirectoryOf(platform.ModulePath());
  if (!directory) return std::nullopt;
  HistorySetup setup;
  setup.iniPath = *directory + L"\\" + kSettingsFileName;
  setup.folder = *directory + L"\\History";
  std::optional<std::string> bytes = ReadIniBytes(setup.iniPath);
  if (!bytes) return std::nullopt;
  const IniText ini(*bytes);
  WipeString(*bytes);
  std::string values[3];
  std::optional<std::string_view> found[3];
  const char* const keys[] = {"keep", "months", "window"};
  for (int i = 0; i < 3; ++i) {
    const std::optional<SettingText> value = ini.Value(kSection, keys[i]);
    if (!value || !value->readable) continue;
    values[i] = Utf8FromWide(value->text);
    found[i] = values[i];
  }
  setup.settings = history::HistorySettingsOf(true, found[0], found[1], found[2]);
  if (!setup.settings.on) return std::nullopt;
  return setup;
}

void SaveHistoryWindowPlace(const std::wstring& iniPath, const history::WindowPlace& place) {
  std::optional<std::string> bytes = ReadIniBytes(iniPath);
  if (!bytes) return;
  IniText ini(*bytes);
  WipeString(*bytes);
  if (ini.encoding() == IniText::Encoding::Unknown) return;
  const std::optional<SettingText> before = ini.Value(kSection, "window");
  const std::string text = history::WindowPlaceText(place);
  const std::wstring wide(text.begin(), text.end());
  if (before && before->text == wide) return;
  ini.Set(kSection, "window", wide);
  std::string after = ini.Bytes();
  ReplaceFileAtomically(iniPath, after);
  WipeString(after);
}

}  // namespace qv590::logger
