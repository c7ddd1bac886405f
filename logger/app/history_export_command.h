#pragma once
// Ringbook.exe /export FILE.csv [/missed] [/from YYYY-MM-DD] [/to YYYY-MM-DD]: writes the history's calls and
// ends, without the device, the running Ringbook or a window.
#include "logger/core/logger_platform.h"
#include "logger/history/history_export.h"

namespace qv590::logger {

// The program's exit code: 0 when the file was written; 2, with no file written, for a bad argument, a file
// that cannot be written, or the history off.
int RunHistoryExport(LoggerPlatform& platform, const history::StartRequest& request);

}  // namespace qv590::logger
