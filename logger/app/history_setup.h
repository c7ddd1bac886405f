#pragma once
// The call history's part of ringbook.ini beside the program, read once at start: on whenever the file exists,
// off with [history] keep=0. Also where the history's window was last, written back when it closes.
#include <optional>
#include <string>

#include "logger/core/logger_platform.h"
#include "logger/history/history_settings.h"

namespace qv590::logger {

struct HistorySetup {
  history::HistorySettings settings;
  std::wstring folder;   // History beside the program
  std::wstring iniPath;  // ringbook.ini beside the program
};

// nullopt when the history is off: no ringbook.ini (or one that cannot be read), keep=0, or no known folder.
std::optional<HistorySetup> ReadHistorySetup(LoggerPlatform& platform);
// Writes window= into [history], keeping every other line of the file; nothing when the file cannot be written.
void SaveHistoryWindowPlace(const std::wstring& iniPath, const history::WindowPlace& place);

}  // namespace qv590::logger
