#pragma once
// ringbook.ini beside the program, read and decoded once at start (logger/settings/ringbook_settings.h); a
// password written there in clear is replaced by its protected form on the way.
#include "logger/app/windows_headers.h"

#include <string>

#include "logger/core/logger_platform.h"
#include "logger/settings/ringbook_settings.h"

namespace qv590::logger {

struct SettingsFile {
  std::wstring directory;  // the program's folder; empty when it is not known (then there is no file either)
  std::wstring path;       // the file's full path, as messages name it
  RingbookSettings settings;
};

// The computer's name as the system gives it; empty when it cannot be read.
std::wstring ComputerName();

SettingsFile ReadSettingsFile(LoggerPlatform& platform);

}  // namespace qv590::logger
