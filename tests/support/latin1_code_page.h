#pragma once
// The tests' stand-in for the system's ANSI code page, written once for the logger's platforms and the
// phonebook's decoding: ISO-8859-1, each byte the character of its own value, and '?' for a character it
// cannot hold (as the system puts its default character). windows-1252's letters where the tests use them are
// those of ISO-8859-1.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/utf8.h"

namespace qv590::testing {

inline std::wstring WidenLatin1(std::string_view bytes) { return WidenAscii(bytes); }

inline std::string NarrowLatin1(std::wstring_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (const wchar_t c : text) bytes.push_back(static_cast<std::uint32_t>(c) <= 0xFF ? static_cast<char>(c) : '?');
  return bytes;
}

inline std::string Latin1ToUtf8(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) AppendUtf8(text, static_cast<unsigned char>(c));
  return text;
}

}  // namespace qv590::testing
