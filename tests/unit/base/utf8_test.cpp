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

}  // namespace
}  // namespace qv590
