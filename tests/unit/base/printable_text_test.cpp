/*
 * Checks the search for the first control character and the yes-or-no test that must agree with
 * it, in narrow and wide text.
 */
#include "base/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace qv590 {
namespace {

TEST(PrintableText, TheFirstControlCharacterIsFoundInNarrowAndWideText) {
  struct Case {
    std::string text;
    std::size_t at;
  };
  // Space and '~' are the ends of the printable ASCII range, with 1F and 7F the control codes just
  // outside it. Where there are several, the first counts: the tab at 1, not the newline at 3.
  const Case cases[] = {
      {"+15551234567", std::string_view::npos},
      {"", std::string_view::npos},
      {" ~", std::string_view::npos},
      {"ab\x01", 2},
      {"\x1f", 0},
      {"a\x7f", 1},
      {"a\tb\n", 1},
      {std::string("a\0b", 3), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstControlCharacter(c.text), c.at) << c.text;
    EXPECT_EQ(IsPrintableText(c.text), c.at == std::string_view::npos) << c.text;
    const std::wstring wide(c.text.begin(), c.text.end());
    EXPECT_EQ(FirstControlCharacter(wide), c.at) << c.text << " (wide)";
    EXPECT_EQ(IsPrintableText(wide), c.at == std::wstring_view::npos) << c.text << " (wide)";
  }
}

TEST(PrintableText, TextBeyondAsciiIsPrintable) {
  EXPECT_TRUE(IsPrintableText("caf\xc3\xa9 \xe2\x82\xac"));  // UTF-8 bytes are all 0x80 or above
  EXPECT_TRUE(IsPrintableText(L"caf\u00e9 \u20ac \u0080"));
  EXPECT_FALSE(IsPrintableText(L"caf\u00e9\u007f"));
}

}  // namespace
}  // namespace qv590
