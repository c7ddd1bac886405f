#pragma once
// ringbook.ini beside the program: its path, and one key's value as GetPrivateProfileString reads it.
#include "logger/app/win32_api.h"

#include <optional>
#include <string>

namespace qv590::logger {

// The value of key in section, or nullopt when the key is absent. Values are read up to 4,100 characters.
std::optional<std::wstring> ReadIniValue(const std::wstring& path, const wchar_t* section, const wchar_t* key);

}  // namespace qv590::logger
