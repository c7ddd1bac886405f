// The lines the box sends and its clients send, each encoded once and read back once, and the text helpers
// under them.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "base/decimal_text.h"
#include "base/printable_text.h"
#include "virtual_box/protocol/box_messages.h"
#include "virtual_box/protocol/client_messages.h"
#include "virtual_box/protocol/limits_and_port.h"
#include "virtual_box/protocol/parameters.h"
#include "virtual_box/protocol/text.h"
#include "virtual_box/simulator/box_state.h"

namespace qv590::box {
namespace {

TEST(BoxMessages, EachEncodesToItsLineAndReadsBackAsItself) {
  struct Case {
    BoxMessage message;
    std::string line;
  };
  // The cases reach the limits of the format: line and code up to 65535, event data and parameters
  // over the full signed 32-bit range, and texts of exactly 31 and 127 bytes. Parameters outside
  // 10 to 255 still travel, because that range is checked elsewhere.
  const Case cases[] = {
      {TextMessage{3, Field::CallerId, "+15551234567"}, "SET 3 callerid +15551234567"},
      {TextMessage{0, Field::CallerId, ""}, "SET 0 callerid "},  // an empty text clears
      {TextMessage{65535, Field::Digits, "*#0123456789ABCD"}, "SET 65535 digits *#0123456789ABCD"},
      {TextMessage{2, Field::Version, std::string(kMaxShortText, 'v')}, "SET 2 version " + std::string(31, 'v')},
      {TextMessage{2, Field::Collateral, std::string(kMaxLongText, '9')}, "SET 2 collateral " + std::string(127, '9')},
      {TextMessage{0, Field::Id, "caf\xc3\xa9 unit"}, "SET 0 id caf\xc3\xa9 unit"},  // 8-bit text, spaces
      {RingMessage{2, 4}, "SET 2 ring 4"},
      {RingMessage{1, 0}, "SET 1 ring 0"},
      {ParametersMessage{1, {10, 20, 30, 40, 50, 60}}, "SET 1 params 10 20 30 40 50 60"},
      {ParametersMessage{3, {-1, INT32_MAX, INT32_MIN, 0, 255, 10}}, "SET 3 params -1 2147483647 -2147483648 0 255 10"},
      {EventMessage{3, 9, 0}, "EVENT 3 9 0"},
      {EventMessage{3, 9, -5}, "EVENT 3 9 -5"},
      {EventMessage{65535, 65535, INT32_MIN}, "EVENT 65535 65535 -2147483648"},
      {EventMessage{1, 187, INT32_MAX}, "EVENT 1 187 2147483647"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encode(c.message), c.line);
    EXPECT_EQ(ParseBoxMessage(c.line), c.message) << c.line;
    // The line index is the second word of both SET and EVENT lines. For "SET 65535 digits ..."
    // stoi starts after the first blank and stops at the next, giving 65535.
    EXPECT_EQ(LineOf(c.message), std::stoi(c.line.substr(c.line.find(' ') + 1))) << c.line;
  }
}

TEST(BoxMessages, MalformedLinesAreNotForTheProgram) {
  // Most cases are one step away from a valid line, such as 65536 for a line index or a text one
  // byte too long. An overlong text is refused here, not shortened. The last two are proper box
  // lines of another kind, which this parser must also leave alone.
  const std::string cases[] = {
      "",
      "EVENT",
      "EVENT 1 9",
      "EVENT 1 9 0 0",
      "EVENT -1 9 0",
      "EVENT 65536 9 0",
      "EVENT 1 65536 0",
      "EVENT 1 9 2147483648",
      "EVENT 1 9 x",
      "EVENT 1 9 +5",
      "event 1 9 0",
      "SET 1 nickname x",
      "SET x callerid 1",
      "SET 1",
      "SET 1 callerid bad\x01text",
      "SET 1 version " + std::string(kMaxShortText + 1, 'v'),
      "SET 1 callerid " + std::string(kMaxLongText + 1, '1'),
      "SET 1 ring",
      "SET 1 ring x",
      "SET 1 ring -1",
      "SET 1 ring 1 2",
      "SET 1 params 10 20 30 40 50",
      "SET 1 params 10 20 30 40 50 60 70",
      "SET 1 params 10 20 30 40 50 x",
      "OK hello Ringbook.exe",
      "PING",
  };
  for (const std::string& line : cases) EXPECT_FALSE(ParseBoxMessage(line).has_value()) << line;
  // Trailing blanks are not a fourth field.
  EXPECT_EQ(ParseBoxMessage("EVENT 1 9 5 "), BoxMessage(EventMessage{1, 9, 5}));
}

TEST(BoxMessages, AnswersAndListingLinesReadBackAsThemselves) {
  struct Case {
    std::string line;
    std::optional<Answer> answer;
    std::optional<DataLine> data;
  };
  // Each line is an answer, a listing line or neither, but not both. The blank after the word is
  // what separates "OK " from "OKAY" and "ERR " from "ERRATA"; the text after it may be empty.
  const Case cases[] = {
      {"OK hello Ringbook.exe", Answer{true, "hello Ringbook.exe"}, std::nullopt},
      {"ERR the box is unplugged", Answer{false, "the box is unplugged"}, std::nullopt},
      {"OK ", Answer{true, ""}, std::nullopt},
      {"DATA Line1 idle rings=0", std::nullopt, DataLine{"Line1 idle rings=0"}},
      {"DATA ", std::nullopt, DataLine{""}},
      {"OKAY", std::nullopt, std::nullopt},
      {"ERRATA 1", std::nullopt, std::nullopt},
      {"PING", std::nullopt, std::nullopt},
      {"EVENT 1 9 0", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseAnswer(c.line), c.answer) << c.line;
    EXPECT_EQ(ParseDataLine(c.line), c.data) << c.line;
    // Only lines that were recognised have something to encode again.
    if (c.answer) {
      EXPECT_EQ(Encode(*c.answer), c.line);
    }
    if (c.data) {
      EXPECT_EQ(Encode(*c.data), c.line);
    }
  }
  // Kept out of the table because it does not survive the round trip: a bare "OK" reads as an
  // empty answer, but that answer is encoded as "OK " with a blank.
  EXPECT_EQ(ParseAnswer("OK"), (Answer{true, ""}));
}

TEST(ClientMessages, EachReadsAsItsMessageOrGivesTheBoxsRefusal) {
  const std::string kForeign = "not a message of the box protocol";
  struct Case {
    std::string line;
    std::optional<ClientMessage> message;
    std::string error;
  };
  // Three outcomes are covered: a message with no error, a known first word with something wrong
  // after it, which gets a specific refusal, and a foreign line. The first word must match
  // exactly, so "hello", "COMMANDS" and a leading blank all make a line foreign.
  const Case cases[] = {
      {"HELLO QV590Demo.exe", HelloMessage{"QV590Demo.exe"}, ""},
      {"HELLO My Program.exe", HelloMessage{"My Program.exe"}, ""},
      {"COMMAND call 2 +15551234567", CommandMessage{"call 2 +15551234567"}, ""},
      {"COMMAND ", CommandMessage{""}, ""},
      {"CALL QV590_SetLED 0 1", LibraryCall{.operation = Operation::SetLED, .line = 0, .value = 1}, ""},
      {"CALL QV590_GetDevice", LibraryCall{.operation = Operation::GetDevice}, ""},
      {"HELLO", std::nullopt, "HELLO needs the program's name"},
      {"HELLO ", std::nullopt, "HELLO needs the program's name"},
      {"HELLO bad\x01name", std::nullopt, "HELLO needs the program's name"},
      {"CALL QV590_Nothing 1", std::nullopt, "unknown library function"},
      {"CALL", std::nullopt, "unknown library function"},
      {"CALL QV590_SetLED 0", std::nullopt, "bad arguments to QV590_SetLED"},
      {"GARBAGE", std::nullopt, kForeign},
      {"hello QV590Demo.exe", std::nullopt, kForeign},
      {"", std::nullopt, kForeign},
      {"POST / HTTP/1.1", std::nullopt, kForeign},
      {"Content-Type: text/plain", std::nullopt, kForeign},
      {"COMMANDS call 1 666", std::nullopt, kForeign},
      {" COMMAND call 1 666", std::nullopt, kForeign},
  };
  for (const Case& c : cases) {
    const ParsedClientMessage parsed = ParseClientMessage(c.line);
    EXPECT_EQ(parsed.message, c.message) << c.line;
    EXPECT_EQ(parsed.error, c.error) << c.line;
    EXPECT_EQ(parsed.foreign, c.error == kForeign) << c.line;
    // Judges by the opening word alone, so "HELLO" without a name still starts as a client message
    // although parsing refuses it.
    EXPECT_EQ(StartsAsClientMessage(c.line), c.error != kForeign) << c.line;
    if (c.message) {
      EXPECT_EQ(Encode(*c.message), c.line);
    }
  }
  // AppendCallLine adds to the string and ends each call with its own newline, so several calls
  // can be gathered in one buffer and sent together.
  std::string batch;
  AppendCallLine(batch, {.operation = Operation::SetBusy, .line = 2, .value = 0});
  AppendCallLine(batch, {.operation = Operation::FreeDevice});
  EXPECT_EQ(batch, "CALL QV590_SetBusy 2 0\nCALL QV590_FreeDevice\n");
}

// The box repeats a program's name in its greeting and in every journal line it lists; each must still be one line.
TEST(ClientMessages, AProgramNameIsTakenOnlyAsLongAsTheBoxsLinesRepeatingItFit) {
  const std::string tooLong = Cat({"HELLO: program name longer than ", std::to_string(kMaxExeName), " bytes"});
  struct Case {
    std::size_t nameLength;
    bool taken;
  };
  // Probes both sides of the name limit, then the extreme: "HELLO " takes 6 characters, so a name
  // of kMaxLineLength - 6 fills the line exactly and must be refused for its length, not as
  // foreign.
  const Case cases[] = {
      {1, true},
      {kMaxExeName, true},
      {kMaxExeName + 1, false},
      {kMaxLineLength - 6, false},  // the longest HELLO line the box reads
  };
  // The worst case for a journal line. SetParameter sends eight numbers, and INT32_MIN is the
  // longest of them in text, at 11 characters. The call comes to 117: 18 for the name, 7 times 12
  // for the line and the six values with their blanks, 4 for the arrow with its blanks, and 11 for
  // the result.
  LibraryCall longestCall{.operation = Operation::SetParameter, .line = INT32_MIN, .result = INT32_MIN};
  longestCall.parameters = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
  for (const Case& c : cases) {
    const std::string name(c.nameLength, 'x');
    const std::string line = Cat({"HELLO ", name});
    // Guards the test's own input: a line longer than this is more than the box reads.
    ASSERT_LE(line.size(), kMaxLineLength);
    const ParsedClientMessage parsed = ParseClientMessage(line);
    EXPECT_EQ(parsed.message.has_value(), c.taken) << c.nameLength;
    EXPECT_EQ(parsed.error, c.taken ? "" : tooLong) << c.nameLength;
    EXPECT_FALSE(parsed.foreign) << c.nameLength;
    // A refused name is never repeated by the box, so there is no greeting or journal line to
    // measure.
    if (!parsed.message) continue;
    EXPECT_EQ(parsed.message, ClientMessage(HelloMessage{name}));
    const std::string greeting = Encode(Greeting(name));
    EXPECT_EQ(greeting, Cat({"OK hello ", name}));
    EXPECT_LE(greeting.size(), kMaxLineLength) << c.nameLength;
    // A new box for each name, so the last journal entry is the call recorded just below. Its
    // listing adds "DATA ", the name and a blank to the 117 characters of the call, and the sum
    // must still fit in one line.
    Box box;
    box.RecordCall(name, longestCall);
    const std::string listed = Encode(DataLine{box.Journal().back()});
    EXPECT_EQ(ParseDataLine(listed), DataLine{box.Journal().back()});
    EXPECT_LE(listed.size(), kMaxLineLength) << c.nameLength;
  }
}

TEST(Text, IntegersAreWholeDecimalWithinRange) {
  struct Case {
    const char* text;
    std::int64_t min, max;
    std::optional<std::int64_t> expected;
  };
  // Both ends of the range are included, so 10 passes and 11 does not. The 20-digit number is too
  // big even for 64 bits and must give nothing rather than a wrapped value, although the range
  // allows up to INT64_MAX.
  const Case cases[] = {
      {"0", 0, 10, 0},
      {"10", 0, 10, 10},
      {"11", 0, 10, std::nullopt},
      {"-1", 0, 10, std::nullopt},
      {"-1", -5, 5, -1},
      {"", 0, 10, std::nullopt},
      {"1x", 0, 10, std::nullopt},
      {" 1", 0, 10, std::nullopt},
      {"+1", 0, 10, std::nullopt},
      {"0x10", 0, 100, std::nullopt},
      {"99999999999999999999", 0, INT64_MAX, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseInteger(c.text, c.min, c.max), c.expected) << '"' << c.text << '"';
}

TEST(Text, WordsAreSplitAtBlanksAndControlCharactersAreFound) {
  EXPECT_EQ(SplitWords("  call\t2  +1555 "), (std::vector<std::string_view>{"call", "2", "+1555"}));
  EXPECT_TRUE(SplitWords(" \t ").empty());
  struct Case {
    std::string text;
    std::size_t at;
  };
  // Control characters are the bytes below 0x20 and 0x7f; the expected number is the index of the
  // first one. A tab counts here even though SplitWords treats it as a blank, while the 8-bit
  // bytes of the accented letter do not.
  const Case cases[] = {
      {"+15551234567", std::string_view::npos},
      {"caf\xc3\xa9 #*", std::string_view::npos},
      {"", std::string_view::npos},
      {"ab\x01", 2},
      {"\x1f", 0},
      {"a\x7f", 1},
      {"a\tb", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstControlCharacter(c.text), c.at) << c.text;
    EXPECT_EQ(IsPrintableText(c.text), c.at == std::string_view::npos) << c.text;
  }
  std::string text = "n=";
  // INT64_MIN has no positive counterpart in 64 bits, so code that simply negates the number
  // before writing its digits would overflow here. The "n=" shows that the digits are appended.
  AppendDecimal(text, INT64_MIN);
  EXPECT_EQ(text, "n=-9223372036854775808");
  EXPECT_EQ(Cat({"Line", "2", " ", "idle"}), "Line2 idle");
}

TEST(Parameters, TravelAsSixNumbersAndTheirRangeIsChecked) {
  const DeviceParameters parameters{10, 20, 30, 40, 50, 255};
  EXPECT_EQ(FormatParameters(parameters), "10 20 30 40 50 255");
  const auto words = SplitWords("10 20 30 40 50 255");
  const auto parsed = ParseParameters(words);
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(SameParameters(*parsed, parameters));
  EXPECT_FALSE(SameParameters(*parsed, {10, 20, 30, 40, 50, 254}));
  // Parsing refuses a wrong count, a word that is not a number, and a value past 32 bits. The
  // limits of 10 and 255 are left to ParametersInRange.
  for (const char* bad : {"10 20 30 40 50", "10 20 30 40 50 60 70", "10 20 30 40 50 x", "10 20 30 40 50 2147483648"}) {
    EXPECT_FALSE(ParseParameters(SplitWords(bad))) << bad;
  }
  EXPECT_TRUE(ParametersInRange(parameters));
  // One value is out of range in each case: the first just too low, the last just too high, and
  // one in the middle negative.
  EXPECT_FALSE(ParametersInRange({9, 20, 30, 40, 50, 60}));
  EXPECT_FALSE(ParametersInRange({10, 20, 30, 40, 50, 256}));
  EXPECT_FALSE(ParametersInRange({10, 20, -30, 40, 50, 60}));
}

TEST(Wire, ThePortSettingIsAPortOrTheDefault) {
  struct Case {
    const char* value;
    std::optional<std::uint16_t> port;
  };
  // An unset or empty setting means the default. Anything else has to be a plain number from 1 to
  // 65535, and a bad one gives no port instead of falling back to the default, so a mistyped
  // setting does not pass unnoticed.
  const Case cases[] = {
      {nullptr, kDefaultPort}, {"", kDefaultPort},  {"1", 1},
      {"65535", 65535},        {"45917", 45917},    {"0", std::nullopt},
      {"65536", std::nullopt}, {"x", std::nullopt}, {" 45900", std::nullopt},
      {"-1", std::nullopt},
  };
  // The null case needs a substitute text, since a null char pointer must not be streamed into the
  // failure message.
  for (const Case& c : cases) EXPECT_EQ(PortSetting(c.value), c.port) << (c.value ? c.value : "(unset)");
  EXPECT_EQ(kDefaultPort, 45900);
}

}  // namespace
}  // namespace qv590::box
