/*
 * Checks how the bytes of a contact file, or of one text with a named character set, become UTF-8.
 * The converter passed in wraps its result in "ANSI[...]", so each expected text shows the route
 * taken as well as the characters. Bytes that are not well-formed UTF-8 end up there, even behind
 * a UTF-8 mark or under a UTF-8 label.
 */
#include "logger/phonebook/text_decoding.h"

#include <gtest/gtest.h>

#include "tests/unit/logger/phonebook/fixtures.h"

namespace qv590::phonebook {
namespace {

// Marks what went through the ANSI code page, so a test sees which way the bytes took.
std::string MarkedAnsi(std::string_view bytes) { return "ANSI[" + testing::Latin1ToUtf8(bytes) + "]"; }

struct DecodeCase {
  const char* what;
  std::string bytes;
  std::string text;
};

TEST(TextDecoding, EachEncodingAFileMayHave) {
  // The UTF-16 rows give their length because they contain zero bytes, at which a plain literal
  // would end. In the pair row the units D83D and DE1E make U+1F61E, four bytes in UTF-8.
  const DecodeCase cases[] = {
      {"UTF-8 with its mark", "\xEF\xBB\xBFM\xC3\xBCller", "M\xC3\xBCller"},
      {"UTF-8 without a mark", "M\xC3\xBCller", "M\xC3\xBCller"},
      {"plain ASCII", "Name,Phone", "Name,Phone"},
      {"UTF-16 little-endian", std::string("\xFF\xFEM\0\xFC\0", 6), "M\xC3\xBC"},
      {"UTF-16 big-endian", std::string("\xFE\xFF\0M\0\xFC", 6), "M\xC3\xBC"},
      {"UTF-16 surrogate pair", std::string("\xFF\xFE\x3D\xD8\x1E\xDE", 6), "\xF0\x9F\x98\x9E"},
      {"UTF-16 lone surrogate", std::string("\xFF\xFE\x3D\xD8", 4), "\xEF\xBF\xBD"},
      {"UTF-16 odd last byte dropped", std::string("\xFF\xFEM\0x", 5), "M"},
      {"ANSI: not well-formed UTF-8", "M\xFCller", "ANSI[M\xC3\xBCller]"},
      {"ANSI behind a UTF-8 mark", "\xEF\xBB\xBFM\xFCller", "ANSI[M\xC3\xBCller]"},
      {"empty", "", ""},
  };
  for (const DecodeCase& c : cases) EXPECT_EQ(DecodeFileText(c.bytes, MarkedAnsi), c.text) << c.what;
}

TEST(TextDecoding, NamedCharacterSets) {
  // ISO-8859-1 and windows-1252 must stay apart: byte 80 is a control character in the first and
  // the euro sign in the second.
  const struct {
    std::string_view bytes, charset;
    std::string text;
  } cases[] = {
      {"J\xC3\xBCrgen", "UTF-8", "J\xC3\xBCrgen"},
      {"J\xC3\xBCrgen", "utf8", "J\xC3\xBCrgen"},
      {"J\xFCrgen", "UTF-8", "ANSI[J\xC3\xBCrgen]"},  // says UTF-8, is not: the code page decides
      {"Fran\xE7oise", "ISO-8859-1", "Fran\xC3\xA7oise"},
      {"\x80uro \x96", "windows-1252", "\xE2\x82\xACuro \xE2\x80\x93"},
      {"\x80", "ISO-8859-1", "\xC2\x80"},  // a C1 control in ISO-8859-1, not the euro
      {"J\xC3\xBCrgen", "", "J\xC3\xBCrgen"},
      {"J\xFCrgen", "", "ANSI[J\xC3\xBCrgen]"},
      {"J\xFCrgen", "KOI8-R", "ANSI[J\xC3\xBCrgen]"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeCharset(c.bytes, c.charset, MarkedAnsi), c.text) << c.charset;
}

}  // namespace
}  // namespace qv590::phonebook
