#include "protocol.h"

#include <gtest/gtest.h>

#include <cstring>

#include "library/line_store.h"

namespace qv590box {
namespace {

TEST(Protocol, BoxMessagesSurviveEncodeAndParse) {
  const BoxMessage cases[] = {
      StoreMessage{3, Field::CallerId, "+15551234567"},
      StoreMessage{0, Field::CallerId, ""},  // an empty value clears
      StoreMessage{65535, Field::Digits, "*#0123456789ABCD"},
      StoreMessage{1, Field::Parameters, "10 20 30 40 50 60"},
      StoreMessage{2, Field::Version, std::string(kMaxShortText, 'v')},
      StoreMessage{2, Field::Collateral, std::string(kMaxLongText, '9')},
      StoreMessage{0, Field::Id, "caf\xc3\xa9 unit"},  // 8-bit text and spaces pass untouched
      EventMessage{3, 9, 0},
      EventMessage{0, 8, 7},
      EventMessage{65535, 65535, INT32_MIN},
      EventMessage{1, 187, INT32_MAX},
  };
  for (const BoxMessage& message : cases) {
    const std::string line = Encode(message);
    const auto parsed = ParseBoxMessage(line);
    ASSERT_TRUE(parsed.has_value()) << line;
    EXPECT_EQ(*parsed, message) << line;
  }
  EXPECT_EQ(Encode(EventMessage{3, 9, -5}), "EVENT 3 9 -5");
  EXPECT_EQ(Encode(StoreMessage{2, Field::Ring, "4"}), "SET 2 ring 4");
}

TEST(Protocol, MalformedBoxMessagesAreRefused) {
  const char* cases[] = {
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
      "SET 1 nickname x",
      "SET x callerid 1",
      "SET 1",
      "SET 1 callerid bad\x01text",
      "event 1 9 0",
  };
  EXPECT_FALSE(ParseBoxMessage(std::string("SET 1 version ") + std::string(kMaxShortText + 1, 'v')));
  EXPECT_FALSE(ParseBoxMessage(std::string("SET 1 callerid ") + std::string(kMaxLongText + 1, '1')));
  for (const char* line : cases) {
    EXPECT_FALSE(ParseBoxMessage(line).has_value()) << line;
  }
  // Trailing blanks are not a fourth field.
  EXPECT_EQ(ParseBoxMessage("EVENT 1 9 5 "), BoxMessage(EventMessage{1, 9, 5}));
}

TEST(Protocol, IntegersAreWholeDecimalWithinRange) {
  struct Case {
    const char* text;
    std::int64_t min, max;
    std::optional<std::int64_t> expected;
  };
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

TEST(Protocol, ParametersTravelAsSixNumbersAndTheirRangeIsChecked) {
  const DeviceParameters parameters{10, 20, 30, 40, 50, 255};
  EXPECT_EQ(FormatParameters(parameters), "10 20 30 40 50 255");
  const auto parsed = ParseParameters("10 20 30 40 50 255");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(FormatParameters(*parsed), "10 20 30 40 50 255");
  EXPECT_FALSE(ParseParameters("10 20 30 40 50"));
  EXPECT_FALSE(ParseParameters("10 20 30 40 50 60 70"));
  EXPECT_FALSE(ParseParameters("10 20 30 40 50 x"));
  EXPECT_TRUE(ParametersInRange(parameters));
  EXPECT_FALSE(ParametersInRange({9, 20, 30, 40, 50, 60}));
  EXPECT_FALSE(ParametersInRange({10, 20, 30, 40, 50, 256}));
  EXPECT_FALSE(ParametersInRange({10, 20, -30, 40, 50, 60}));
}

TEST(LibraryText, CopiesAtMostSizeMinusOneBytesAndAlwaysTerminates) {
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(CopyText("1234567890", buffer, sizeof buffer), 7u);
  EXPECT_STREQ(buffer, "1234567");
  EXPECT_EQ(CopyText("12", buffer, sizeof buffer), 2u);
  EXPECT_STREQ(buffer, "12");
  EXPECT_EQ(CopyText("", buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(CopyText("abc", nullptr, 8), 0u);
  buffer[0] = 'x';
  EXPECT_EQ(CopyText("abc", buffer, 0), 0u);
  EXPECT_EQ(buffer[0], 'x');
}

TEST(LineStore, KeepsEachFieldPerLineIndex) {
  LineStore store;
  store.Apply({3, Field::CallerId, "+1555"});
  store.Apply({3, Field::Ring, "2"});
  store.Apply({3, Field::Parameters, "11 12 13 14 15 16"});
  store.Apply({7, Field::Digits, "123"});
  store.Apply({3, Field::Ring, "not a number"});
  store.Apply({2, Field::Version, std::string(40, 'v')});  // longer than its buffer: cut to 31 bytes
  EXPECT_EQ(store.Text(3, Field::CallerId), "+1555");
  EXPECT_EQ(store.RingIndex(3), 0);
  EXPECT_EQ(FormatParameters(store.Parameters(3)), "11 12 13 14 15 16");
  EXPECT_EQ(store.Text(7, Field::Digits), "123");
  EXPECT_EQ(store.Text(0, Field::CallerId), "");
  EXPECT_EQ(store.RingIndex(2), 0);
  EXPECT_EQ(store.Text(2, Field::Version), std::string(31, 'v'));
  char buffer[4];
  EXPECT_EQ(store.CopyText(3, Field::CallerId, buffer, sizeof buffer), 3u);
  EXPECT_STREQ(buffer, "+15");
}

TEST(LineStore, AValueIsUnreadFromItsEventUntilTheProgramReadsIt) {
  LineStore store;
  EXPECT_FALSE(store.Unread(1, Field::CallerId));
  store.MarkAnnounced(1, Field::CallerId);
  EXPECT_TRUE(store.Unread(1, Field::CallerId));
  EXPECT_FALSE(store.Unread(1, Field::Digits)) << "one field's event leaves the others alone";
  EXPECT_FALSE(store.Unread(2, Field::CallerId)) << "one line's event leaves the others alone";
  store.MarkRead(1, Field::CallerId);
  EXPECT_FALSE(store.Unread(1, Field::CallerId));
}

TEST(LineStore, EventsAnnounceTheTextTheProgramReads) {
  EXPECT_EQ(AnnouncedField(7), Field::Version);
  EXPECT_EQ(AnnouncedField(11), Field::Version);
  EXPECT_EQ(AnnouncedField(9), Field::CallerId);
  EXPECT_EQ(AnnouncedField(10), Field::Digits);
  EXPECT_EQ(AnnouncedField(13), Field::Id);
  EXPECT_EQ(AnnouncedField(14), Field::Collateral);
  for (const int code : {8, 12, 170, 187, 238, 255, 100}) EXPECT_FALSE(AnnouncedField(code)) << code;
}

}  // namespace
}  // namespace qv590box
