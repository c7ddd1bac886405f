#include "logger/app/ini_file.h"

#include <iterator>

#include "logger/mqtt/mqtt_settings.h"

namespace qv590::logger {
namespace {

// This default never comes out of a file, so it means "absent".
constexpr wchar_t kAbsent[] = L"\x01";

}  // namespace

std::optional<std::wstring> ReadIniValue(const std::wstring& path, const wchar_t* section, const wchar_t* key) {
  wchar_t value[qv590::logger::kMaxProtectedPasswordLength + 100] = {};
  const DWORD length =
      GetPrivateProfileStringW(section, key, kAbsent, value, static_cast<DWORD>(std::size(value)), path.c_str());
  const std::wstring text(value, length);
  if (text == kAbsent) return std::nullopt;
  return text;
}

}  // namespace qv590::logger
