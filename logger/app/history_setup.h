#pragma once
// Where the call history keeps its files and its window's place: History beside the program and [history] of
// ringbook.ini. Ringbook reads the file once at start (settings_file.h); a command beside the running Ringbook
// (/export, a second start with /history) reads [history] alone, changing nothing.
#include <optional>
#include <string>

#include "logger/app/settings_file.h"
#include "logger/core/logger_platform.h"
#include "logger/settings/history_settings.h"

namespace qv590::logger {

struct HistorySetup {
  history::HistorySettings settings;
  std::string desk;      // this desk's name (UTF-8), as the call ids carry it
  std::wstring folder;   // History beside the program
  std::wstring iniPath;  // ringbook.ini beside the program
};

// nullopt when the history is off: no ringbook.ini, keep=0, or no known folder.
std::optional<HistorySetup> HistorySetupOf(const SettingsFile& file);
// The same from [history] alone, for a command beside the running Ringbook; the desk is left empty.
std::optional<HistorySetup> ReadHistorySetup(LoggerPlatform& platform);
// Writes window= into [history], keeping every other line of the file; nothing when the file cannot be written.
void SaveHistoryWindowPlace(const std::wstring& iniPath, const history::WindowPlace& place);

}  // namespace qv590::logger
