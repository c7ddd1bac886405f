#pragma once
// ringbook.ini beside the program, as bytes to decode (UTF-8 with or without BOM, UTF-16 LE with BOM) with the
// profile functions' rules for sections and keys (logger/settings/ini_text.h).
#include "logger/app/windows_headers.h"

#include <optional>
#include <string>

namespace qv590::logger {

// The file's bytes, or nullopt when it cannot be read. They may hold the password: wipe them after use.
std::optional<std::string> ReadIniBytes(const std::wstring& path);

}  // namespace qv590::logger
