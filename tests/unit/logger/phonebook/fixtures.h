#pragma once
// The phonebook fixture files (fictional numbers only) and a stand-in for the ANSI code page.
#include <filesystem>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "tests/support/file_bytes.h"

namespace qv590::phonebook::testing {

inline std::string Fixture(std::string_view name) {
  return qv590::testing::ReadWholeFile(std::filesystem::path(QV590_PHONEBOOK_FIXTURES) / name);
}

// windows-1252's letters where the fixtures use them are those of ISO-8859-1: each byte is its code point.
inline std::string Latin1ToUtf8(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) AppendUtf8(text, static_cast<unsigned char>(c));
  return text;
}

}  // namespace qv590::phonebook::testing
