#pragma once
// ringbook.ini beside Ringbook.exe, read once at start into one value; each feature is handed its part. Without
// the file every feature is off and Ringbook is the plain caller logger.
#include <optional>
#include <string>

#include "logger/settings/history_settings.h"
#include "logger/settings/ini_text.h"
#include "logger/settings/mqtt_settings.h"
#include "logger/settings/phonebook_settings.h"

namespace qv590::logger {

struct RingbookSettings {
  // The file is there, even empty or unreadable: an "Open URL:" text with a placeholder is then a template.
  bool present = false;
  std::string computerName;                // UTF-8
  SettingsReading mqtt;                    // [mqtt]; Off without the file
  phonebook::PhonebookSettings phonebook;  // [phonebook] and [notify]
  history::HistorySettings history;        // [history]; on whenever the file is there, unless keep=0

  // This desk's name (UTF-8) for templates and call ids: [mqtt] desk= while MQTT is on, else the computer's.
  const std::string& Desk() const {
    return mqtt.outcome == SettingsReading::Outcome::On ? mqtt.settings.desk : computerName;
  }
};

// The settings a file of that text holds (nullopt: there is no file). computerName is the default desk;
// appDirectory the folder that relative paths are beside.
RingbookSettings ReadRingbookSettings(const std::optional<IniText>& file, const std::wstring& computerName,
                                      const std::wstring& appDirectory, const PasswordUnprotect& unprotect);

}  // namespace qv590::logger
