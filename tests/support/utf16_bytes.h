#pragma once
// Files as Notepad saves "Unicode" (UTF-16 LE, with its byte order mark), built for the tests: from units as
// they are, so a test can also write what is not UTF-16 (an unpaired surrogate), or from UTF-8 text.
#include <string>
#include <string_view>

#include "base/utf8.h"

namespace qv590::testing {

inline constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

// The units as UTF-16 LE bytes, without a byte order mark.
inline std::string Utf16LeUnits(std::u16string_view units) {
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (const char16_t unit : units) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// The text as a file in UTF-16 LE with its byte order mark.
inline std::string Utf16LeFile(std::u16string_view units) { return std::string(kUtf16LeBom) + Utf16LeUnits(units); }

// Well-formed UTF-8 text as a file in UTF-16 LE with its byte order mark.
inline std::string Utf16LeFileFromUtf8(std::string_view utf8) {
  return std::string(kUtf16LeBom) + Utf16LeFromUtf8(utf8).value();
}

}  // namespace qv590::testing
