/*
 * Checks the JSON message that tells other desks of a call, in both directions. CallMessageJson
 * writes a flat object whose UTC offset and name appear only when known, and ParseCallMessage
 * reads it back or refuses it. Members that make up the call are strict, and one bad value refuses
 * the message, while an unusable offset or name text is dropped and the call kept. PublishedName,
 * IsPeerNumber and IsNumberCharacter hold the rules for texts that desks exchange. Most tests
 * alter one member of the shared kCall and look at what comes back.
 */
#include "logger/desk/call_message.h"

#include <gtest/gtest.h>

namespace qv590::logger {
namespace {

std::string CallDateText(const LocalTime& time) {
  std::string text;
  // AppendCallDate adds to the text it is given, so the empty start makes the result the digits
  // alone.
  return AppendCallDate(text, time);
}

// The number carries a two-byte UTF-8 character to show that it is written raw, not escaped. The
// empty name and the unset UTC offset keep the object to six members.
const CallMessage kCall{"A-20170305140709-1-0",          "A", 1, "+1555\xC3\xA9", "20170305140709",
                        "call-01-03-05-201730(0)SS.txt", ""};

TEST(CallMessage, IsTheObjectWithExactlyItsSixMembers) {
  EXPECT_EQ(CallMessageJson(kCall),
            "{\"id\":\"A-20170305140709-1-0\",\"desk\":\"A\",\"line\":1,\"number\":\"+1555\xC3\xA9\","
            "\"calldate\":\"20170305140709\",\"log\":\"call-01-03-05-201730(0)SS.txt\"}");
  // The id joins desk, call date, line and a last number with hyphens. The blank in the desk's
  // name is kept as it is.
  EXPECT_EQ(CallId("desk 2", "20261215143005", 4, 17), "desk 2-20261215143005-4-17");
  EXPECT_EQ(CallDateText({2017, 3, 5, 14, 7, 9}), "20170305140709");
}

TEST(CallMessage, CallDateFieldsArePaddedWithZerosToTheirWidthAndNeverCut) {
  const struct {
    logger::LocalTime time;
    const char* text;
  } cases[] = {
      {{2026, 12, 31, 23, 59, 59}, "20261231235959"},
      {{987, 1, 2, 0, 0, 0}, "09870102000000"},
      {{7, 10, 0, 9, 10, 0}, "00071000091000"},
      {{12345, 123, 1, 1, 1, 100}, "12345123010101100"},  // wider than the field: all its digits
  };
  for (const auto& c : cases) EXPECT_EQ(CallDateText(c.time), c.text) << c.text;
}

TEST(CallMessage, ReadsBackWhatIsWritten) {
  const auto parsed = ParseCallMessage(CallMessageJson(kCall));
  // ASSERT ends the test here, as the lines below dereference the result.
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->id, kCall.id);
  EXPECT_EQ(parsed->desk, kCall.desk);
  EXPECT_EQ(parsed->line, 1);
  EXPECT_EQ(parsed->number, kCall.number);
  EXPECT_EQ(parsed->calldate, kCall.calldate);
  EXPECT_EQ(parsed->log, kCall.log);
  // Extra members and another order are still a call.
  EXPECT_TRUE(ParseCallMessage("{\"log\":\"\",\"x\":[],\"id\":\"i\",\"desk\":\"d\",\"line\":4,\"number\":\"1\","
                               "\"calldate\":\"20261231235959\"}") == std::nullopt)
      << "a nested value is not a flat object";
  // An unknown member with a plain value is skipped, and the order of members is free. Later
  // additions to the message thus need not break a desk that doesn't know them, as long as the
  // object stays flat.
  EXPECT_TRUE(
      ParseCallMessage("{\"log\":\"\",\"x\":null,\"id\":\"i\",\"desk\":\"d\",\"line\":4,\"number\":\"1\","
                       "\"calldate\":\"20261231235959\"}"));
}

TEST(CallMessage, RefusesMissingMistypedAndOutOfRangeMembers) {
  const std::string good = CallMessageJson(kCall);
  auto with = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const auto at = text.find(from);
    // A pattern that is no longer in kCall's text is reported by name here, before replace throws
    // for a position past the end.
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  // The entries step just outside each rule. A line is a whole number from 1 to 4, so 0, 5, "1"
  // and 1.0 fail. A date needs 14 digits in range, so 13 digits, month 13, day 00, hour 24 and
  // minute 60 fail. An extra member of 4096 bytes is refused too, though the small null one in the
  // test above is not.
  const std::string bad[] = {
      with("\"line\":1", "\"line\":0"),
      with("\"line\":1", "\"line\":5"),
      with("\"line\":1", "\"line\":\"1\""),
      with("\"line\":1", "\"line\":1.0"),
      with("\"line\":1", "\"line\":-1"),
      with("\"line\":1,", ""),
      with("\"desk\":\"A\"", "\"desk\":\"\""),
      with("\"desk\":\"A\"", "\"desk\":1"),
      with("\"id\":\"A-20170305140709-1-0\"", "\"id\":\"\""),
      with("\"number\":\"+1555\xC3\xA9\"", "\"number\":\"\""),
      with("\"number\":\"+1555\xC3\xA9\"", "\"number\":\"1\\u00002\""),
      with("\"number\":\"+1555\xC3\xA9\"", "\"number\":\"" + std::string(128, '5') + "\""),
      with("\"number\":\"+1555\xC3\xA9\"", "\"number\":null"),
      with("\"calldate\":\"20170305140709\"", "\"calldate\":\"2017030514070\""),
      with("\"calldate\":\"20170305140709\"", "\"calldate\":\"20171305140709\""),
      with("\"calldate\":\"20170305140709\"", "\"calldate\":\"20170300140709\""),
      with("\"calldate\":\"20170305140709\"", "\"calldate\":\"20170305240709\""),
      with("\"calldate\":\"20170305140709\"", "\"calldate\":\"20170305146009\""),
      with("\"calldate\":\"20170305140709\"", "\"calldate\":\"2017030514070x\""),
      with(",\"log\":\"call-01-03-05-201730(0)SS.txt\"", ""),
      "not json",
      "",
      "[1,2,3]",
      with("\"log\":\"", "\"pad\":\"" + std::string(4096, 'x') + "\",\"log\":\""),
  };
  for (const std::string& text : bad) EXPECT_FALSE(ParseCallMessage(text)) << text.substr(0, 200);
  // The longest number accepted, one character short of the refused 128, shows that the limit and
  // nothing else refused that one.
  EXPECT_TRUE(ParseCallMessage(with("\"number\":\"+1555\xC3\xA9\"", "\"number\":\"" + std::string(127, '5') + "\"")));
}

TEST(CallMessage, ANameIsTheSeventhMemberOnlyWhenKnown) {
  CallMessage named = kCall;
  named.name = "M\xC3\xBCller & S\xC3\xB6hne";
  const std::string json = CallMessageJson(named);
  // Dropping the last character removes the closing brace, so the name is expected right behind
  // the six members, with its '&' and UTF-8 bytes unescaped.
  EXPECT_EQ(json, CallMessageJson(kCall).substr(0, CallMessageJson(kCall).size() - 1) +
                      ",\"name\":\"M\xC3\xBCller & S\xC3\xB6hne\"}");
  EXPECT_EQ(CallMessageJson(kCall).find("name"), std::string::npos);
  const auto parsed = ParseCallMessage(json);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->name, named.name);
}

TEST(CallMessage, ANameFromAnotherDeskIsCheckedBeforeUse) {
  const std::string head = CallMessageJson(kCall).substr(0, CallMessageJson(kCall).size() - 1);
  const struct {
    std::string name;  // as written in JSON
    std::string kept;
  } cases[] = {
      {"\"Ada Lovelace\"", "Ada Lovelace"},
      {"\"\\u00c9mile Zola\"", "\xC3\x89mile Zola"},
      {"\"" + std::string(256, 'x') + "\"", std::string(256, 'x')},
      {"\"" + std::string(257, 'x') + "\"", ""},
      {"\"\"", ""},
      {"\"line\\nbreak\"", ""},
      {"\"tab\\there\"", ""},
      {"\"nul\\u0000\"", ""},
      {"\"del\x7F\"", ""},
      {"\"c1 \\u0085\"", ""},
      {"\"sep \\u2028\"", ""},
      {"\"evil\\u202egnp.exe\"", ""},  // a right-to-left override
      {"\"isolate \\u2066x\"", ""},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseCallMessage(head + ",\"name\":" + c.name + "}");
    ASSERT_TRUE(parsed) << c.name << ": the call itself is kept";
    EXPECT_EQ(parsed->name, c.kept) << c.name;
  }
  // A name of the wrong type refuses the whole message, unlike a string with unwelcome characters,
  // which only loses the name.
  for (const char* mistyped : {"1", "null", "true"})
    EXPECT_FALSE(ParseCallMessage(head + ",\"name\":" + mistyped + "}")) << mistyped;
}

// The limit counts characters: a box's 127 bytes in its code page are up to 381 bytes of UTF-8.
TEST(CallMessage, APublishedNameIsOneEveryDeskAcceptsCutBeforeACharacter) {
  std::string euros;  // U+20AC, three bytes each
  // 86 characters of 3 bytes make 258, so the 256-byte limit falls inside the last one. The cut
  // goes back to 255, the end of the 85th.
  for (int i = 0; i < 86; ++i) euros += "\xE2\x82\xAC";
  const struct {
    std::string name;
    std::string published;
  } cases[] = {
      {std::string(256, 'a'), std::string(256, 'a')},            // the longest kept whole
      {std::string(257, 'a'), std::string(256, 'a')},            // one byte more: cut
      {euros.substr(0, 255) + "a", euros.substr(0, 255) + "a"},  // 256 bytes ending in ASCII
      {euros, euros.substr(0, 255)},                             // 258 bytes: the character across 256 goes whole
      {"Bad\u202eName", ""},                                     // a name no desk would take is not sent
      {"Tab\tName", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    const std::string published = PublishedName(c.name);
    EXPECT_EQ(published, c.published) << c.name.size();
    // An empty name is not written as a member, so there is nothing to read back.
    if (published.empty()) continue;
    CallMessage call = kCall;
    call.name = published;
    // The round trip ties sender and receiver together: if the two limits drifted apart, a
    // published name would be dropped by the desks that get it.
    const auto back = ParseCallMessage(CallMessageJson(call));
    ASSERT_TRUE(back) << c.name.size();
    EXPECT_EQ(back->name, published) << "a desk receiving it takes the name";
  }
}

TEST(CallMessage, TheSendersUtcOffsetTravelsBeforeTheNameAndOnlyAPlainWholeNumberWithin18HoursCounts) {
  CallMessage call = kCall;
  // The offset is in minutes and may be negative: -300 is five hours behind UTC.
  call.utcOffset = -300;
  call.name = "N";
  const std::string json = CallMessageJson(call);
  EXPECT_NE(json.find(",\"log\":\"call-01-03-05-201730(0)SS.txt\",\"utc_offset\":-300,\"name\":\"N\"}"),
            std::string::npos)
      << json;
  EXPECT_EQ(ParseCallMessage(json)->utcOffset, -300);
  EXPECT_EQ(CallMessageJson(kCall).find("utc_offset"), std::string::npos) << "not sent when not known";
  const struct {
    const char* literal;
    std::optional<int> offset;
  } cases[] = {
      {"0", 0},
      {"60", 60},
      {"-60", -60},
      {"1080", 1080},
      {"-1080", -1080},
      {"1081", std::nullopt},
      {"-1081", std::nullopt},
      {"60.5", std::nullopt},
      {"6e1", std::nullopt},

      {"-0", 0},
      {"\"60\"", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  const std::string front = CallMessageJson(kCall);
  for (const auto& c : cases) {
    // The payload is put together by hand, as the writer could not produce literals such as 60.5
    // or a quoted 60.
    const std::string payload = front.substr(0, front.size() - 1) + ",\"utc_offset\":" + c.literal + "}";
    const auto parsed = ParseCallMessage(payload);
    ASSERT_TRUE(parsed) << c.literal << ": an offset out of order leaves the call a call";
    EXPECT_EQ(parsed->utcOffset, c.offset) << c.literal;
  }
}

TEST(CallMessage, TheNumberLimitCountsCharactersNotBytes) {
  auto repeated = [](const std::string& character, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += character;
    return text;
  };
  const struct {
    std::string number;
    bool accepted;
  } cases[] = {
      {repeated("\xC3\xA9", 127), true},      // e-acute: 254 bytes
      {repeated("\xE2\x82\xAC", 127), true},  // euro sign: 381 bytes
      {repeated("\xC3\xA9", 128), false},
      {repeated("5", 128), false},
      {"\xC3", false},          // cut UTF-8
      {"\xED\xA0\x80", false},  // a surrogate
  };
  for (const auto& c : cases) {
    CallMessage call = kCall;
    call.number = c.number;
    EXPECT_EQ(ParseCallMessage(CallMessageJson(call)).has_value(), c.accepted) << c.number.size() << " bytes";
  }
}

TEST(CallMessage, APeerNumberHoldsOnlyDigitsLettersBlanksAndPhoneSigns) {
  const struct {
    const char* number;
    bool accepted;
  } cases[] = {
      {"+1 (555) 010-9999", true},
      {"*31#555.0101", true},
      {"M\xC3\xBCller Anna", true},        // u-umlaut
      {"\xD0\x96\xD0\xB0 555", true},      // Cyrillic letters
      {"\xD9\xA3\xD9\xA4\xD9\xA5", true},  // Arabic-Indic digits
      {"\xE5\xB1\xB1\xE7\x94\xB0", true},  // CJK letters
      {"555\r\nLine:04|call:9", false},    // a forged second record
      {"555\n", false},
      {"5\t5", false},
      {"555\xE2\x80\xAE"
       "1234",
       false},                     // right-to-left override
      {"555\xE2\x80\x8F", false},  // right-to-left mark
      {"555\xE2\x81\xA6"
       "1",
       false},  // left-to-right isolate
      {"\xC2\x85"
       "555",
       false},  // next line (C1 control)
      {"555|1", false},
      {"555:1", false},
      {"1&line=9", false},
      {"%41", false},
      {"5\xCC\x81", false},  // a combining mark
      {"5\xC2\xA0"
       "5",
       false},                      // no-break space
      {"\xF0\x9D\x90\x80", false},  // a letter beyond the Basic Multilingual Plane
      {"\xF0\x9F\x93\x9E", false},  // an emoji
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPeerNumber(c.number), c.accepted) << c.number;
  // The length limit holds here as in the parser: 127 characters pass and 128 do not.
  EXPECT_TRUE(IsPeerNumber(std::string(127, '5')));
  EXPECT_FALSE(IsPeerNumber(std::string(128, '5')));
}

TEST(CallMessage, NumberCharactersAtTheEdgesOfTheirRanges) {
  const struct {
    char32_t c;
    bool accepted;
  } cases[] = {
      {U'0', true},     {U'9', true},      {U'A', true},    {U'Z', true},    {U'a', true},    {U'z', true},
      {U' ', true},     {U'+', true},      {U'*', true},    {U'#', true},    {U'-', true},    {U'(', true},
      {U')', true},     {U'.', true},      {U'/', false},   {U':', false},   {U'@', false},   {U'[', false},
      {U'`', false},    {U'{', false},     {U',', false},   {0, false},      {0x1F, false},   {0x7F, false},
      {0xAA, true},     {0xB5, true},      {0xBA, true},    {0xC0, true},    {0xD6, true},    {0xD7, false},
      {0xF7, false},    {0xFF, true},      {0x2028, false}, {0xFEFF, false}, {0xFFFD, false}, {0xFFFF, false},
      {0x10000, false}, {0x10FFFF, false},
  };
  // The cast prints the code as a number when a case fails, which also works for values that can't
  // be shown as characters.
  for (const auto& c : cases) EXPECT_EQ(IsNumberCharacter(c.c), c.accepted) << static_cast<unsigned>(c.c);
}

}  // namespace
}  // namespace qv590::logger
