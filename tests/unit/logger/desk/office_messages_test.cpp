#include "logger/desk/office_messages.h"

#include <gtest/gtest.h>

namespace qv590::logger {
namespace {

TEST(OfficeMessages, OutcomesAndDoneMarksWrittenAndReadBack) {
  const OutcomeMessage ended{"A-20261215093005-2-0", "A", 2, "ended", "20261215093120", 75};
  EXPECT_EQ(OutcomeJson(ended),
            "{\"id\":\"A-20261215093005-2-0\",\"desk\":\"A\",\"line\":2,\"outcome\":\"ended\","
            "\"time\":\"20261215093120\",\"talk\":75}");
  const std::optional<OutcomeMessage> back = ParseOutcomeMessage(OutcomeJson(ended));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->id, ended.id);
  EXPECT_EQ(back->talk, 75);
  EXPECT_EQ(OutcomeJson({"A-1", "A", 1, "missed", "20261215093120", 9}),
            "{\"id\":\"A-1\",\"desk\":\"A\",\"line\":1,\"outcome\":\"missed\",\"time\":\"20261215093120\"}")
      << "talk goes only with ended";
  const DoneMessage done{"A-1", "A", "board", "20261215093500"};
  EXPECT_EQ(DoneJson(done), "{\"id\":\"A-1\",\"desk\":\"A\",\"by\":\"board\",\"time\":\"20261215093500\"}");
  const std::optional<DoneMessage> doneBack = ParseDoneMessage(DoneJson(done));
  ASSERT_TRUE(doneBack);
  EXPECT_EQ(doneBack->by, "board");
}

TEST(OfficeMessages, WhatIsNotWithinTheLimitsIsNoMessage) {
  const auto outcome = [](std::string members) { return ParseOutcomeMessage("{" + members + "}").has_value(); };
  const std::string base =
      "\"id\":\"A-1\",\"desk\":\"A\",\"line\":2,\"outcome\":\"answered\",\"time\":\"20261215093120\"";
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
  EXPECT_FALSE(ParseOutcomeMessage("{" + base + ",\"pad\":\"" + std::string(4096, 'x') + "\"}")) << "over 4 KB";
  EXPECT_FALSE(ParseDoneMessage("{\"id\":\"A-1\",\"desk\":\"A\",\"time\":\"20261215093500\"}")) << "no by";
  EXPECT_FALSE(ParseDoneMessage("{\"id\":\"A-1\",\"desk\":\"A\",\"by\":\"\",\"time\":\"20261215093500\"}"));
}

TEST(OfficeMessages, TheDeskOfATopic) {
  EXPECT_EQ(DeskOfTopic("office/desk/A/outcome", "office/desk/", "outcome"), "A");
  EXPECT_EQ(DeskOfTopic("office/desk/front desk/done", "office/desk/", "done"), "front desk");
  EXPECT_FALSE(DeskOfTopic("office/desk/A/B/outcome", "office/desk/", "outcome"));
  EXPECT_FALSE(DeskOfTopic("office/desk//outcome", "office/desk/", "outcome"));
  EXPECT_FALSE(DeskOfTopic("office/desk/A/outcomes", "office/desk/", "outcome"));
  EXPECT_FALSE(DeskOfTopic("other/desk/A/outcome", "office/desk/", "outcome"));
  EXPECT_FALSE(DeskOfTopic("office/desk/Aoutcome", "office/desk/", "outcome"));
}

}  // namespace
}  // namespace qv590::logger
