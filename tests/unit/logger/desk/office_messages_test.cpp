/*
 * Checks the JSON messages about outcomes, done marks and recent calls, and the functions that
 * take a desk or slot out of a topic. A message is first written, compared as exact text and
 * parsed back. Tables of JSON then probe the limits of the parsers, mostly by changing one member
 * of a valid message, so that a failing case points at one rule. A parser answers with an empty
 * optional when it refuses a message, which is why tests assert the result before they dereference
 * it.
 */
#include "logger/desk/office_messages.h"

#include <gtest/gtest.h>

namespace qv590::logger {
namespace {

TEST(OfficeMessages, OutcomesAndDoneMarksWrittenAndReadBack) {
  // The figures fit together: the id holds 09:30:05, the message is timed 09:31:20, and the 75
  // seconds between them are the talk.
  const OutcomeMessage ended{"A-20261215093005-2-0", "A", 2, "ended", "20261215093120", 75};
  EXPECT_EQ(OutcomeJson(ended),
            "{\"id\":\"A-20261215093005-2-0\",\"desk\":\"A\",\"line\":2,\"outcome\":\"ended\","
            "\"time\":\"20261215093120\",\"talk\":75}");
  const std::optional<OutcomeMessage> back = ParseOutcomeMessage(OutcomeJson(ended));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->id, ended.id);
  EXPECT_EQ(back->talk, 75);
  // The writer drops the 9 given here. The reader refuses talk beside an outcome such as
  // "answered", so writing it regardless would produce a message that is not accepted back.
  EXPECT_EQ(OutcomeJson({"A-1", "A", 1, "missed", "20261215093120", 9}),
            "{\"id\":\"A-1\",\"desk\":\"A\",\"line\":1,\"outcome\":\"missed\",\"time\":\"20261215093120\"}")
      << "talk goes only with ended";
  const DoneMessage done{"A-1", "A", "board", "20261215093500"};
  EXPECT_EQ(DoneJson(done), "{\"id\":\"A-1\",\"desk\":\"A\",\"by\":\"board\",\"time\":\"20261215093500\"}");
  const std::optional<DoneMessage> doneBack = ParseDoneMessage(DoneJson(done));
  ASSERT_TRUE(doneBack);
  EXPECT_EQ(doneBack->by, "board");
}

// Covers types, ranges and calendar dates as well as missing members. An unknown member is
// accepted, so a sender may add one without breaking this reader.
TEST(OfficeMessages, WhatIsNotWithinTheLimitsIsNoMessage) {
  // Adds the braces, so that the cases below list bare members and can extend the base with a
  // comma.
  const auto outcome = [](std::string members) { return ParseOutcomeMessage("{" + members + "}").has_value(); };
  const std::string base =
      "\"id\":\"A-1\",\"desk\":\"A\",\"line\":2,\"outcome\":\"answered\",\"time\":\"20261215093120\"";
  // Limits are probed from both sides where it matters: talk of 86400, the seconds of a day, is
  // read and 86401 is not; an id of 200 bytes is read and one of 201 is not. Dates are checked
  // against the calendar, so 29 February passes in 2028 but 30 February never does. The control
  // character is written as a JSON escape, which keeps the JSON itself valid: the refusal comes
  // from the decoded character.
  const struct {
    const char* what;
    std::string members;
    bool read;
  } cases[] = {
      {"plain", base, true},
      {"a member a reader does not know", base + ",\"utc_offset\":60", true},
      {"ended with talk 86400",
       "\"id\":\"A-1\",\"desk\":\"A\",\"line\":2,\"outcome\":\"ended\",\"time\":\"20261215093120\",\"talk\":86400",
       true},
      {"talk 86401",
       "\"id\":\"A-1\",\"desk\":\"A\",\"line\":2,\"outcome\":\"ended\",\"time\":\"20261215093120\",\"talk\":86401",
       false},
      {"talk with answered", base + ",\"talk\":5", false},
      {"talk not a whole number",
       "\"id\":\"A-1\",\"desk\":\"A\",\"line\":2,\"outcome\":\"ended\",\"time\":\"20261215093120\",\"talk\":7.5",
       false},
      {"line 5", "\"id\":\"A-1\",\"desk\":\"A\",\"line\":5,\"outcome\":\"answered\",\"time\":\"20261215093120\"",
       false},
      {"line as text",
       "\"id\":\"A-1\",\"desk\":\"A\",\"line\":\"2\",\"outcome\":\"answered\",\"time\":\"20261215093120\"", false},
      {"an unknown outcome",
       "\"id\":\"A-1\",\"desk\":\"A\",\"line\":2,\"outcome\":\"rang\",\"time\":\"20261215093120\"", false},
      {"30 February", "\"id\":\"A-1\",\"desk\":\"A\",\"line\":2,\"outcome\":\"missed\",\"time\":\"20260230093120\"",
       false},
      {"29 February of a leap year",
       "\"id\":\"A-1\",\"desk\":\"A\",\"line\":2,\"outcome\":\"missed\",\"time\":\"20280229093120\"", true},
      {"id of 200 bytes",
       "\"id\":\"" + std::string(200, 'i') +
           "\",\"desk\":\"A\",\"line\":2,\"outcome\":\"missed\",\"time\":\"20261215093120\"",
       true},
      {"id of 201 bytes",
       "\"id\":\"" + std::string(201, 'i') +
           "\",\"desk\":\"A\",\"line\":2,\"outcome\":\"missed\",\"time\":\"20261215093120\"",
       false},
      {"desk of 65 bytes",
       "\"id\":\"A-1\",\"desk\":\"" + std::string(65, 'd') +
           "\",\"line\":2,\"outcome\":\"missed\",\"time\":\"20261215093120\"",
       false},
      {"a control character in the id",
       "\"id\":\"A-\\n1\",\"desk\":\"A\",\"line\":2,\"outcome\":\"missed\",\"time\":\"20261215093120\"", false},
      {"no time", "\"id\":\"A-1\",\"desk\":\"A\",\"line\":2,\"outcome\":\"missed\"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.members), c.read) << c.what;
  // An unknown member alone would be accepted, so it is the size that refuses this one: the
  // padding already fills 4096 bytes before the rest is counted.
  EXPECT_FALSE(ParseOutcomeMessage("{" + base + ",\"pad\":\"" + std::string(4096, 'x') + "\"}")) << "over 4 KB";
  EXPECT_FALSE(ParseDoneMessage("{\"id\":\"A-1\",\"desk\":\"A\",\"time\":\"20261215093500\"}")) << "no by";
  // An empty "by" is refused just like a missing one: a done mark has to say who set it.
  EXPECT_FALSE(ParseDoneMessage("{\"id\":\"A-1\",\"desk\":\"A\",\"by\":\"\",\"time\":\"20261215093500\"}"));
}

TEST(OfficeMessages, RecentCallsWrittenAndReadBackWithinTheLimits) {
  // A talk of -1 stands for no talk time: the writer leaves the member out, and the reader gives
  // -1 back when it is absent.
  const RecentMessage full{"A-20261215093005-2-0", "A",      2,  "+15551234567", "Ann",
                           "20261215093005",       "missed", -1, "board"};
  EXPECT_EQ(RecentJson(full),
            "{\"id\":\"A-20261215093005-2-0\",\"desk\":\"A\",\"line\":2,\"number\":\"+15551234567\","
            "\"name\":\"Ann\",\"time\":\"20261215093005\",\"outcome\":\"missed\",\"done_by\":\"board\"}");
  const std::optional<RecentMessage> back = ParseRecentMessage(RecentJson(full));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->number, full.number);
  EXPECT_EQ(back->name, "Ann");
  EXPECT_EQ(back->doneBy, "board");
  EXPECT_EQ(back->talk, -1);
  // Leaves out number and outcome because both are required and the cases vary them. Both may be
  // empty, though, as for an unknown caller still ringing.
  const std::string base = "\"id\":\"A-1\",\"desk\":\"A\",\"line\":2,\"time\":\"20261215093005\"";
  // The outcome words differ from those of an outcome message: "ended" is refused here, and talk
  // goes with "answered", which the other parser refuses. A number may have up to 127 characters
  // and no slash. The done_by member may be absent, but if present it must hold 1 to 64 bytes.
  const struct {
    const char* what;
    std::string members;
    bool read;
  } cases[] = {
      {"unknown caller, ringing", base + ",\"number\":\"\",\"outcome\":\"\"", true},
      {"answered, talk 86400", base + ",\"number\":\"555\",\"outcome\":\"answered\",\"talk\":86400", true},
      {"talk 86401", base + ",\"number\":\"555\",\"outcome\":\"answered\",\"talk\":86401", false},
      {"no outcome member", base + ",\"number\":\"555\"", false},
      {"outcome ended", base + ",\"number\":\"555\",\"outcome\":\"ended\"", false},
      {"no number member", base + ",\"outcome\":\"\"", false},
      {"a number of 127", base + ",\"number\":\"" + std::string(127, '5') + "\",\"outcome\":\"\"", true},
      {"a number of 128", base + ",\"number\":\"" + std::string(128, '5') + "\",\"outcome\":\"\"", false},
      {"a number with a slash", base + ",\"number\":\"555/1\",\"outcome\":\"\"", false},
      {"done_by of 64", base + ",\"number\":\"5\",\"outcome\":\"missed\",\"done_by\":\"" + std::string(64, 'b') + "\"",
       true},
      {"done_by of 65", base + ",\"number\":\"5\",\"outcome\":\"missed\",\"done_by\":\"" + std::string(65, 'b') + "\"",
       false},
      {"done_by empty", base + ",\"number\":\"5\",\"outcome\":\"missed\",\"done_by\":\"\"", false},
      {"line 0",
       "\"id\":\"A-1\",\"desk\":\"A\",\"line\":0,\"time\":\"20261215093005\",\"number\":\"\",\"outcome\":\"\"", false},
      {"31 April",
       "\"id\":\"A-1\",\"desk\":\"A\",\"line\":1,\"time\":\"20260431093005\",\"number\":\"\",\"outcome\":\"\"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseRecentMessage("{" + c.members + "}").has_value(), c.read) << c.what;
  // The same members without the padding are accepted in the first case of the table, so only the
  // size can be the reason.
  EXPECT_FALSE(
      ParseRecentMessage("{" + base + ",\"number\":\"\",\"outcome\":\"\",\"pad\":\"" + std::string(4096, 'x') + "\"}"))
      << "over 4 KB";
  // A name that is no name (a control character, too long) is left out and the call kept, as in a call.
  for (const std::string& name : {std::string("A\\u0007nn"), std::string(257, 'n')}) {
    const auto read = ParseRecentMessage("{" + base + ",\"number\":\"5\",\"outcome\":\"\",\"name\":\"" + name + "\"}");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "");
  }
  // The other side of that limit: 256 bytes are kept in full, not cut.
  const auto kept =
      ParseRecentMessage("{" + base + ",\"number\":\"5\",\"outcome\":\"\",\"name\":\"" + std::string(256, 'n') + "\"}");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->name.size(), 256u);
}

// Slots run from 0 to 49, and a slot has just one spelling.
TEST(OfficeMessages, TheSlotOfARecentTopic) {
  EXPECT_EQ(RecentOfTopic("office/desk/A/recent/0", "office/desk/"), (std::pair<std::string_view, int>("A", 0)));
  EXPECT_EQ(RecentOfTopic("office/desk/A/recent/49", "office/desk/"), (std::pair<std::string_view, int>("A", 49)));
  // In turn: a slot past the end, a leading zero, no slot, a sign, a desk of two levels, another
  // word before the slot, an empty desk, another prefix and a slot of three digits. Accepting "01"
  // would let two topics stand for slot 1.
  for (const char* topic : {"office/desk/A/recent/50", "office/desk/A/recent/01", "office/desk/A/recent/",
                            "office/desk/A/recent/-1", "office/desk/A/B/recent/1", "office/desk/A/recents/1",
                            "office/desk//recent/1", "other/desk/A/recent/1", "office/desk/A/recent/100"})
    EXPECT_FALSE(RecentOfTopic(topic, "office/desk/")) << topic;
}

// The desk is exactly one non-empty topic level between the prefix and the last level; spaces in
// it are fine.
TEST(OfficeMessages, TheDeskOfATopic) {
  EXPECT_EQ(DeskOfTopic("office/desk/A/outcome", "office/desk/", "outcome"), "A");
  EXPECT_EQ(DeskOfTopic("office/desk/front desk/done", "office/desk/", "done"), "front desk");
  EXPECT_FALSE(DeskOfTopic("office/desk/A/B/outcome", "office/desk/", "outcome"));
  EXPECT_FALSE(DeskOfTopic("office/desk//outcome", "office/desk/", "outcome"));
  // The last level must match whole, so a longer word that merely begins with "outcome" does not
  // count.
  EXPECT_FALSE(DeskOfTopic("office/desk/A/outcomes", "office/desk/", "outcome"));
  EXPECT_FALSE(DeskOfTopic("other/desk/A/outcome", "office/desk/", "outcome"));
  // The suffix is passed without a slash, yet one must stand before it. A plain comparison of the
  // ending would take this topic and report desk "A".
  EXPECT_FALSE(DeskOfTopic("office/desk/Aoutcome", "office/desk/", "outcome"));
}

}  // namespace
}  // namespace qv590::logger
