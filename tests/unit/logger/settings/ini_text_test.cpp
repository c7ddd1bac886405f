/*
 * Checks the ini text class as a reader and as an editor of the settings file. Reading covers the
 * encodings it recognises, the rules for finding a key, and values whose bytes are not proper
 * text. Editing sets one key and removes another, then compares the whole file byte for byte,
 * since everything else in it must survive in its own encoding and with its own line ends.
 */
#include "logger/settings/ini_text.h"

#include <gtest/gtest.h>

namespace qv590::logger {
namespace {

// The text as UTF-16 LE with its byte order mark, as Notepad saves "Unicode".
std::string Utf16Le(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    // The low byte goes first: U+20AC becomes AC 20.
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

const std::string kBom = "\xEF\xBB\xBF";

TEST(IniText, ReadsUtf8WithAndWithoutBomAndUtf16WithBom) {
  struct Case {
    const char* what;
    std::string bytes;
    IniText::Encoding encoding;
  };
  const Case cases[] = {
      {"UTF-8", "[mqtt]\r\ndesk=Caf\xC3\xA9 \xE2\x82\xAC\r\n", IniText::Encoding::Utf8},
      {"UTF-8 with BOM", kBom + "[mqtt]\r\ndesk=Caf\xC3\xA9 \xE2\x82\xAC\r\n", IniText::Encoding::Utf8WithBom},
      {"UTF-16 LE with BOM", Utf16Le(u"[mqtt]\r\ndesk=Caf\u00e9 \u20ac\r\n"), IniText::Encoding::Utf16Le},
      {"UTF-8, LF only, no last line end", "[mqtt]\ndesk=Caf\xC3\xA9 \xE2\x82\xAC", IniText::Encoding::Utf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const IniText ini(c.bytes);
    EXPECT_EQ(ini.encoding(), c.encoding);
    const auto desk = ini.Value("mqtt", "desk");
    ASSERT_TRUE(desk);
    EXPECT_TRUE(desk->readable);
    EXPECT_EQ(desk->text, L"Caf\u00e9 \u20ac");
    // Holds for the last row too, where no line end may be added to a text that was merely read.
    EXPECT_EQ(ini.Bytes(), c.bytes) << "unchanged, byte for byte";
  }
  // U+1F4DE lies beyond 16 bits and is stored as the units D83D and DCDE, which must come back as
  // one character.
  const IniText astral(Utf16Le(u"[mqtt]\r\ndesk=\U0001F4DE\r\n"));
  EXPECT_EQ(astral.Value("mqtt", "desk")->text, L"\U0001F4DE") << "a surrogate pair";
}

TEST(IniText, FindsKeysAsTheProfileFunctionsDo) {
  // Lines before the first heading belong to no section. Sections of the same name act as one, in
  // which the first entry wins: "publish" is found in the second [mqtt], while "topic=later" loses
  // to the quoted value. Quotes come off only as a matching pair, so "unbalanced keeps its one.
  const IniText ini(
      "broker=outside\r\n"
      "; broker=commented\r\n"
      "[other]\r\n"
      "broker=other\r\n"
      "  [ MQTT ]  \r\n"
      "  Broker  =  mqtt.office:1883  \r\n"
      "topic=\"quoted value\"\r\n"
      "desk='single'\r\n"
      "username=\"unbalanced\r\n"
      "empty=\r\n"
      "no equals sign\r\n"
      "broker=second\r\n"
      "[mqtt]\r\n"
      "publish=0\r\n"
      "topic=later\r\n");
  struct Case {
    const char* key;
    std::optional<std::wstring> value;
  };
  // A key with nothing after the equals sign has an empty value, which differs from a key that is
  // not there. A line without an equals sign is no key.
  const Case cases[] = {
      {"broker", L"mqtt.office:1883"},  // first in the section, blanks and case ignored
      {"topic", L"quoted value"},
      {"desk", L"single"},
      {"username", L"\"unbalanced"},
      {"empty", L""},
      {"publish", L"0"},  // in a later section of the same name
      {"password", std::nullopt},
      {"no equals sign", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto value = ini.Value("mqtt", c.key);
    EXPECT_EQ(value ? std::optional<std::wstring>(value->text) : std::nullopt, c.value) << c.key;
  }
  EXPECT_EQ(ini.Value("other", "broker")->text, L"other");
}

TEST(IniText, AValueThatIsNotTextIsNamedNotGuessed) {
  struct Case {
    const char* what;
    std::string bytes;
    std::wstring shown;
  };
  // The value is still returned, with U+FFFD where it cannot be read, so a message can show the
  // rest. The cut sequence E2 82 gives two of them, one for each byte.
  const Case cases[] = {
      {"ANSI e-acute in a file without BOM", "[mqtt]\r\ndesk=Caf\xE9\r\n", L"Caf\uFFFD"},
      {"a cut UTF-8 sequence", kBom + "[mqtt]\r\ndesk=ab\xE2\x82\r\n", L"ab\uFFFD\uFFFD"},
      {"an unpaired surrogate in UTF-16", Utf16Le(u"[mqtt]\r\ndesk=a\xD800z\r\n"), L"a\uFFFDz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const IniText ini(c.bytes);
    const auto desk = ini.Value("mqtt", "desk");
    ASSERT_TRUE(desk);
    EXPECT_FALSE(desk->readable);
    EXPECT_EQ(desk->text, c.shown);
  }
  // The first text has a big-endian mark, the second is UTF-16 little-endian without any mark.
  // Neither is guessed at: the encoding is Unknown and no key is found.
  for (const std::string& bytes : {std::string("\xFE\xFF\0[\0m", 6), std::string("[\0m\0q\0t\0t\0]\0", 12)}) {
    const IniText ini(bytes);
    EXPECT_EQ(ini.encoding(), IniText::Encoding::Unknown);
    EXPECT_FALSE(ini.Value("mqtt", "broker"));
  }
}

// The password's protected form replaces it; every other byte of the file stays, in the file's encoding.
TEST(IniText, EditsKeepTheEncodingLineEndsAndEveryOtherLine) {
  struct Case {
    const char* what;
    std::string before, after;
  };
  // A new key goes to the end of its section, with the line end the file uses. An existing one is
  // replaced where it stands, and further copies in later sections of that name are removed,
  // though their headings stay. A last line without a line end gets one before anything is added
  // after it. A single byte left over in UTF-16 is filled up with a zero, so "=" becomes a whole
  // unit; substr(2) there drops the mark that Utf16Le puts in front.
  const Case cases[] = {
      {"UTF-8, CRLF", "[mqtt]\r\nbroker=h\r\npassword=Caf\xC3\xA9\r\ndesk=D\xC3\xA9sk\r\n[other]\r\nx=1\r\n",
       "[mqtt]\r\nbroker=h\r\ndesk=D\xC3\xA9sk\r\npassword_protected=0a1b\r\n[other]\r\nx=1\r\n"},
      {"UTF-8 with BOM, LF, no last line end", kBom + "[mqtt]\nbroker=h\npassword=p",
       kBom + "[mqtt]\nbroker=h\npassword_protected=0a1b\n"},
      {"UTF-16 LE", Utf16Le(u"; \u20ac\r\n[mqtt]\r\npassword=\u20ac1\r\nbroker=h\r\n"),
       Utf16Le(u"; \u20ac\r\n[mqtt]\r\nbroker=h\r\npassword_protected=0a1b\r\n")},
      {"an old protected form, and the password twice",
       "[mqtt]\r\npassword_protected=old\r\npassword=p\r\n[MQTT]\r\npassword=q\r\npassword_protected=older\r\n",
       "[mqtt]\r\npassword_protected=0a1b\r\n[MQTT]\r\n"},
      {"no section yet", "[other]\r\nx=1", "[other]\r\nx=1\r\n[mqtt]\r\npassword_protected=0a1b\r\n"},
      {"UTF-16 ending in a cut unit", "\xFF\xFE=",
       "\xFF\xFE" + std::string("=\0", 2) + Utf16Le(u"\r\n[mqtt]\r\npassword_protected=0a1b\r\n").substr(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IniText ini(c.before);
    ini.Set("mqtt", "password_protected", L"0a1b");
    ini.Remove("mqtt", "password");
    EXPECT_EQ(ini.Bytes(), c.after);
    // Parsing the written bytes afresh shows that the file itself holds the change, not just the
    // object in memory.
    const IniText again(ini.Bytes());
    EXPECT_EQ(again.Value("mqtt", "password_protected")->text, L"0a1b");
    EXPECT_FALSE(again.Value("mqtt", "password"));
  }
}

}  // namespace
}  // namespace qv590::logger
