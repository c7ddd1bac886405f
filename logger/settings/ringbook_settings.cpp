/*
 * Builds one settings value from the text of the ini file. The MQTT and phonebook readers never
 * see the ini type: they get lookup functions already bound to a section, which take a wide key
 * and turn it into UTF-8. The history reader is handed the optional file itself and runs with or
 * without one.
 */
#include "logger/settings/ringbook_settings.h"

#include "base/utf8.h"

namespace qv590::logger {
namespace {

SettingsReading ReadMqttPart(const IniText& ini, const std::wstring& computerName, const PasswordUnprotect& unprotect) {
  // Checked before any key is looked up, so a text of unknown encoding fails as a whole.
  if (ini.encoding() == IniText::Encoding::Unknown) return UnreadableSettings();
  return ReadMqttSettings([&ini](const wchar_t* key) { return ini.Value("mqtt", Utf8FromWide(key)); }, computerName,
                          unprotect);
}

// The phonebook takes what can be read of a value; a value that is not text shows U+FFFD there.
phonebook::PhonebookSettings ReadPhonebookPart(const IniText& ini, const std::wstring& appDirectory) {
  // The lookups refer to ini without owning it, so they hold only while the caller's text lives.
  const auto in = [&ini](const char* section) {
    return [&ini, section](const wchar_t* key) -> std::optional<std::wstring> {
      std::optional<SettingText> value = ini.Value(section, Utf8FromWide(key));
      if (!value) return std::nullopt;
      return std::move(value->text);
    };
  };
  return phonebook::ReadPhonebookSettings(in(phonebook::kPhonebookSection), in(phonebook::kNotifySection),
                                          appDirectory);
}

}  // namespace

RingbookSettings ReadRingbookSettings(const std::optional<IniText>& file, const std::wstring& computerName,
                                      const std::wstring& appDirectory, const PasswordUnprotect& unprotect) {
  // The computer's name is filled in even here, since Desk() falls back on it while MQTT is not
  // on.
  if (!file) return RingbookSettings{false, Utf8FromWide(computerName), {}, {}, history::ReadHistorySettings(file)};
  return RingbookSettings{true, Utf8FromWide(computerName), ReadMqttPart(*file, computerName, unprotect),
                          ReadPhonebookPart(*file, appDirectory), history::ReadHistorySettings(file)};
}

}  // namespace qv590::logger
