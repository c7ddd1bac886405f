/*
 * Checks hex digit lookup, parsing under an upper limit, and appending, partly against one
 * another: the digit tables must map back to their values, and appended text must parse back to
 * its number. A character that is no digit gives -1, and a text that does not parse gives no
 * value.
 */
#include "base/hex_digits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace qv590 {
namespace {

TEST(HexDigits, EveryDigitOfEitherCaseHasItsValueAndNothingElseHasOne) {
  for (int value = 0; value < 16; ++value) {
    EXPECT_EQ(HexDigitValue(kUpperHexDigits[value]), value);
    EXPECT_EQ(HexDigitValue(kLowerHexDigits[value]), value);
    EXPECT_EQ(HexDigitValue(static_cast<wchar_t>(kLowerHexDigits[value])), value);
  }
  // '/', ':', '@', '`' and the two Gs are the codes just outside the three digit ranges. '\xC3' is
  // negative where char is signed.
  for (const char c : {'g', 'G', ' ', '/', ':', '@', '`', 'x', '\0', '\xC3'}) EXPECT_EQ(HexDigitValue(c), -1) << c;
  // Wide characters that narrow to a digit's code are not digits.
  EXPECT_EQ(HexDigitValue(static_cast<wchar_t>(0x0141)), -1);  // low byte 0x41, 'A'
  EXPECT_EQ(HexDigitValue(U'\uFF10'), -1);                     // full-width zero
}

TEST(HexDigits, ParseTakesDigitsOnlyUpToTheLimitWithLeadingZerosFree) {
  struct Case {
    const char* text;
    std::uint64_t max;
    std::optional<std::uint64_t> value;
  };
  // The limit is on the value, not the length: 000000000FFFFFFFF has seventeen digits and fits 32
  // bits. 10000000000000000 is 2^64, which would wrap to 0 if the overflow went unnoticed.
  const Case cases[] = {
      {"0", UINT64_MAX, 0},
      {"1234a", UINT64_MAX, 0x1234a},
      {"FFFFFFFF", UINT32_MAX, 0xFFFFFFFF},
      {"000000000FFFFFFFF", UINT32_MAX, 0xFFFFFFFF},
      {"100000000", UINT32_MAX, std::nullopt},
      {"ffffffffffffffff", UINT64_MAX, UINT64_MAX},
      {"10000000000000000", UINT64_MAX, std::nullopt},
      {"FFFF", 0xFFFF, 0xFFFF},
      {"10000", 0xFFFF, std::nullopt},
      {"", UINT64_MAX, std::nullopt},
      {"0x1", UINT64_MAX, std::nullopt},
      {"-1", UINT64_MAX, std::nullopt},
      {"+1", UINT64_MAX, std::nullopt},
      {" 1", UINT64_MAX, std::nullopt},
      {"1g", UINT64_MAX, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseHex(c.text, c.max), c.value) << c.text << " up to " << c.max;
}

TEST(HexDigits, AppendWritesLowerCaseDigitsWithoutLeadingZerosAndReadsBack) {
  for (const std::uint64_t value : {std::uint64_t{0}, std::uint64_t{0x1234a}, std::uint64_t{0xF}, std::uint64_t{0x10},
                                    std::uint64_t{0xDEADBEEF}, UINT64_MAX}) {
    std::string text = "0x";
    AppendHex(text, value);
    EXPECT_EQ(text.find_first_of("ABCDEF"), std::string::npos) << text;
    // Size 3 is "0x" and a single digit, the one case where that digit may be '0'.
    EXPECT_TRUE(text.size() == 3 || text[2] != '0') << text;
    EXPECT_EQ(ParseHex(std::string_view(text).substr(2)), value) << text;
  }
  std::string text;
  AppendHex(text, 0x1234a);
  EXPECT_EQ(text, "1234a");
}

}  // namespace
}  // namespace qv590
