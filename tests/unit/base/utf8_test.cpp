#include "base/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qv590 {
namespace {

TEST(Utf8, WideTextTravelsAsUtf8AndBack) {
  const std::wstring texts[] = {L"", L"+15551234567", L"caf\u00e9", L"\u20ac 5", L"\u65e5\u672c", L"\U0001F600 ok"};
  const std::string utf8[] = {
      "", "+15551234567", "caf\xc3\xa9", "\xe2\x82\xac 5", "\xe6\x97\xa5\xe6\x9c\xac", "\xf0\x9f\x98\x80 ok"};
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    EXPECT_EQ(Utf8FromWide(texts[i]), utf8[i]) << i;
    EXPECT_TRUE(IsValidUtf8(utf8[i])) << i;
    EXPECT_EQ(WideFromUtf8(utf8[i]), texts[i]) << i;
  }
}

TEST(Utf8, IllFormedBytesAreRefused) {
  const std::string bad[] = {
      "\x80",                  // a continuation byte alone
      "\xc3",                  // a sequence cut short
      "\xe2\x82",              // likewise, three bytes
      "\xc0\xaf",              // an overlong '/'
      "\xe0\x80\xaf",          // an overlong '/' in three bytes
      "\xed\xa0\x80",          // a surrogate
      "\xf4\x90\x80\x80",      // beyond U+10FFFF
      "\xf8\x88\x80\x80\x80",  // a five-byte form
      "ok\xff",                // a byte UTF-8 never uses
      "\xc3(",                 // a lead byte without its continuation
  };
  for (const std::string& bytes : bad) {
    EXPECT_FALSE(IsValidUtf8(bytes)) << bytes;
    EXPECT_EQ(WideFromUtf8(bytes), std::nullopt) << bytes;
  }
  EXPECT_TRUE(IsValidUtf8("\xf4\x8f\xbf\xbf")) << "U+10FFFF is the last code point";
}

TEST(Utf8, AnUnpairedSurrogateBecomesTheReplacementCharacter) {
  std::wstring text = L"a";
  if constexpr (sizeof(wchar_t) == 2) {
    text += static_cast<wchar_t>(0xD83D);  // a high surrogate with no low one after it
  } else {
    text += static_cast<wchar_t>(0xD800);
  }
  text += L"b";
  EXPECT_EQ(Utf8FromWide(text),
            "a\xef\xbf\xbd"
            "b");
}

TEST(Utf8, DecodesOneCodePointAtATimeAndStopsAtAnIllFormedOne) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\x9E\xC3";  // a, e-acute, euro, an emoji, a cut one
  std::size_t at = 0;
  const char32_t expected[] = {U'a', 0xE9, 0x20AC, 0x1F4DE};
  for (const char32_t c : expected) {
    const std::optional<char32_t> decoded = DecodeUtf8(text, at);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, c);
  }
  EXPECT_EQ(at, text.size() - 1);
  EXPECT_FALSE(DecodeUtf8(text, at)) << "a lead byte without its continuation";
}

// c written in length bytes, whether or not that is its shortest form (length 1 to 4).
std::string Encoded(char32_t c, int length) {
  if (length == 1) return std::string(1, static_cast<char>(c));
  static constexpr unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
  std::string bytes(static_cast<std::size_t>(length), '\0');
  for (int i = length - 1; i > 0; --i, c >>= 6)
    bytes[static_cast<std::size_t>(i)] = static_cast<char>(0x80 | (c & 0x3F));
  bytes[0] = static_cast<char>(kLead[length] | c);
  return bytes;
}

int ShortestLength(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

TEST(Utf8, EveryShortestFormIsAcceptedAndEveryOverlongFormRefused) {
  // Each code point, surrogates aside, in its shortest form and in each longer one of 2, 3 and 4 bytes.
  int accepted = 0, refused = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const int shortest = ShortestLength(c);
    for (int length = shortest; length <= 4; ++length) {
      const std::string bytes = Encoded(c, length);
      std::size_t at = 0;
      const std::optional<char32_t> decoded = DecodeUtf8(bytes, at);
      if (length == shortest) {
        accepted += decoded == c && at == bytes.size() && IsValidUtf8(bytes);
        if (decoded != c) ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << " refused";
      } else {
        refused += !decoded && !IsValidUtf8(bytes) && !WideFromUtf8(bytes);
        if (decoded) ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << " in " << length << " bytes";
      }
    }
  }
  EXPECT_EQ(accepted, 0x110000 - 0x800);
  EXPECT_EQ(refused, 0x80 * 3 + (0x800 - 0x80) * 2 + (0x10000 - 0x800 - 0x800));
  // The first of each length, the last code point of the shorter length in the longer form.
  EXPECT_EQ(Encoded(0x80, 2), "\xC2\x80");
  EXPECT_EQ(Encoded(0x7F, 2), "\xC1\xBF");
  EXPECT_EQ(Encoded(0x800, 3), "\xE0\xA0\x80");
  EXPECT_EQ(Encoded(0x7FF, 3), "\xE0\x9F\xBF");
  EXPECT_EQ(Encoded(0x10000, 4), "\xF0\x90\x80\x80");
  EXPECT_EQ(Encoded(0xFFFF, 4), "\xF0\x8F\xBF\xBF");
}

}  // namespace
}  // namespace qv590
