#pragma once
// ringbook.ini beside the program, read from its bytes (UTF-8 with or without BOM, UTF-16 LE with BOM) with the
// profile functions' rules for sections and keys (logger/settings/ini_text.h).
#include "logger/app/windows_headers.h"

#include <optional>
#include <string>

namespace qv590::logger {

// The file's bytes, or nullopt when it cannot be read. They may hold the password: wipe them after use.
std::optional<std::string> ReadIniBytes(const std::wstring& path);
// The value of key in section, or nullopt when the key is absent or the file cannot be read. A value that is
// not text in the file's encoding comes with U+FFFD in place of what cannot be read.
std::optional<std::wstring> ReadIniValue(const std::wstring& path, const wchar_t* section, const wchar_t* key);

}  // namespace qv590::logger
