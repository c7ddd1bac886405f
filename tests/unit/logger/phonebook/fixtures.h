#pragma once
// The phonebook fixture files (fictional numbers only) and a stand-in for the ANSI code page.
#include <filesystem>
#include <string>
#include <string_view>

#include "tests/support/file_bytes.h"
#include "tests/support/latin1_code_page.h"

namespace qv590::phonebook::testing {

inline std::string Fixture(std::string_view name) {
  return qv590::testing::ReadWholeFile(std::filesystem::path(QV590_PHONEBOOK_FIXTURES) / name);
}

// The stand-in for the ANSI code page: windows-1252's letters where the fixtures use them are ISO-8859-1's.
using qv590::testing::Latin1ToUtf8;

}  // namespace qv590::phonebook::testing
