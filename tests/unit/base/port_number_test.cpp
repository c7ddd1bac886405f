/*
 * Checks that a port is read from decimal text, with the same result for narrow and wide
 * characters, and that a value outside 1 to 65535 or a character other than a digit gives no port.
 */
#include "base/port_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace qv590 {
namespace {

TEST(PortNumber, DecimalDigitsFromOneTo65535AndNothingElse) {
  struct Case {
    const char* text;
    std::optional<std::uint16_t> port;
  };
  const Case cases[] = {
      {"1", 1},
      {"1883", 1883},
      {"65535", 65535},
      {"01883", 1883},
      {"0000000080", 80},
      {"0", std::nullopt},
      {"00000", std::nullopt},
      {"65536", std::nullopt},
      {"4294967297", std::nullopt},  // beyond 32 bits: not wrapped round to 1
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"+80", std::nullopt},
      {" 80", std::nullopt},
      {"80 ", std::nullopt},
      {"8o", std::nullopt},
      {"0x50", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParsePort(std::string_view(c.text)), c.port) << c.text;
    // The rows are plain ASCII, so widening them byte by byte gives the same characters.
    const std::string narrow = c.text;
    EXPECT_EQ(ParsePort(std::wstring(narrow.begin(), narrow.end())), c.port) << c.text << " (wide)";
  }
  EXPECT_EQ(ParsePort(std::wstring_view(L"8\uFF10")), std::nullopt) << "a full-width digit is no digit";
}

}  // namespace
}  // namespace qv590
