/*
 * Pins down that case folding and blank trimming touch ASCII only, for narrow and wide text alike.
 * The cases lean on near misses: characters just outside the letters, accented letters, and texts
 * shorter than the part looked for.
 */
#include "base/ascii_text.h"

#include <gtest/gtest.h>

namespace qv590 {
namespace {

// Fails the build if LowerAscii stops being usable in constant expressions for any of these three
// character types.
static_assert(LowerAscii('Q') == 'q' && LowerAscii(L'Q') == L'q' && LowerAscii(char32_t{'Q'}) == U'q');

TEST(AsciiText, OnlyTheLettersAToZFold) {
  for (int c = 0; c < 256; ++c) {
    const char folded = LowerAscii(static_cast<char>(c));
    const bool upper = c >= 'A' && c <= 'Z';
    // Compared as unsigned char, since where char is signed the byte 201 would come back as -55
    // and never equal c.
    EXPECT_EQ(static_cast<unsigned char>(folded), upper ? c + 32 : c) << c;
  }
  EXPECT_EQ(LowerAscii(L'\u00C9'), L'\u00C9') << "E-acute stays as it is";
  EXPECT_EQ(LowerAscii(L'\u0130'), L'\u0130');
}

TEST(AsciiText, ComparesWithoutRegardToCase) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  // The unequal pairs from '[' on differ only by 32, the distance between 'A' and 'a' (0x5B and
  // 0x7B, 0x89 and 0xA9), so folding by that bit without a range check would make them equal.
  const Case cases[] = {
      {"Password", "password", true},
      {"MQTT", "mqtt", true},
      {"", "", true},
      {"mqtt", "mqtt ", false},
      {"mqtt", "mqtu", false},
      {"[", "{", false},  // '[' is 'Z' + 1, '{' is 'z' + 1
      {"@", "`", false},
      {"Caf\xC3\x89", "caf\xC3\xA9", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualsIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(EqualsIgnoringCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
  EXPECT_TRUE(EqualsIgnoringCase(std::wstring_view(L"HTTPS:"), std::wstring_view(L"https:")));
  EXPECT_FALSE(EqualsIgnoringCase(std::wstring_view(L"\u0130"), std::wstring_view(L"i")));
}

TEST(AsciiText, FindsPartsWithoutRegardToCase) {
  EXPECT_TRUE(StartsWithIgnoringCase("TEL:+44", "tel:"));
  EXPECT_FALSE(StartsWithIgnoringCase("te", "tel:"));
  EXPECT_TRUE(StartsWithIgnoringCase(std::wstring_view(L"HTTP://x"), std::wstring_view(L"http:")));
  EXPECT_FALSE(StartsWithIgnoringCase(std::wstring_view(L"ftp://x"), std::wstring_view(L"http:")));
  EXPECT_TRUE(EndsWithIgnoringCase("Phone 1 - TYPE", " - Type"));
  // The text matches the end of the suffix but is shorter than it.
  EXPECT_FALSE(EndsWithIgnoringCase("Type", " - Type"));
  EXPECT_TRUE(ContainsIgnoringCase("Business Fax", "fax"));
  EXPECT_TRUE(ContainsIgnoringCase("fax", "FAX"));
  EXPECT_FALSE(ContainsIgnoringCase("Fa", "fax"));
  EXPECT_TRUE(ContainsIgnoringCase("anything", ""));
}

TEST(AsciiText, TrimsSpacesAndTabsOnly) {
  EXPECT_EQ(TrimBlanks(" \t VCARD\t "), "VCARD");
  EXPECT_EQ(TrimBlanks(" \t "), "");
  // Line breaks are not blanks, and they also shield whatever lies behind them.
  EXPECT_EQ(TrimBlanks("\r\nX\r\n"), "\r\nX\r\n");
}

}  // namespace
}  // namespace qv590
