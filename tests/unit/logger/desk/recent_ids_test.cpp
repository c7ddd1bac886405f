/*
 * Checks a fixed-size memory of ids through its one method, Add, which answers true for an id it
 * does not hold and remembers it, and false for one it still holds. Asking therefore changes the
 * state, so the order of the expectations is part of each test. The step table works on three
 * places, where each state can be traced by hand; the last test repeats the check at
 * kRememberedIds.
 */
#include "logger/desk/recent_ids.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "logger/desk/desk_link.h"

namespace qv590::logger {
namespace {

TEST(RecentIds, AnIdIsNewOnceWhileRemembered) {
  RecentIds ids(3);
  EXPECT_TRUE(ids.Add("A-1"));
  EXPECT_TRUE(ids.Add("A-2"));
  EXPECT_FALSE(ids.Add("A-1"));
  EXPECT_FALSE(ids.Add("A-2"));
  EXPECT_TRUE(ids.Add("A-10")) << "a longer id sharing the start is another id";
  EXPECT_TRUE(ids.Add(""));
  EXPECT_FALSE(ids.Add(""));
}

// Three places, filled, then wrapped round more than once: each new id takes the place of the oldest, and
// the others stay.
TEST(RecentIds, OnceFullEachNewIdForgetsTheOldest) {
  struct Step {
    const char* id;
    bool isNew;
    const char* remembered;  // afterwards, oldest first
  };
  // Adding a known id does not make it younger: with "123" held, "1" is added again and stays the
  // oldest, so "4" still drives it out and leaves "234".
  const Step steps[] = {
      {"1", true, "1"},    {"2", true, "12"},  {"3", true, "123"},  {"1", false, "123"}, {"3", false, "123"},
      {"4", true, "234"},  {"1", true, "341"}, {"3", false, "341"}, {"4", false, "341"}, {"2", true, "412"},
      {"3", true, "123"},  {"4", true, "234"}, {"2", false, "234"}, {"1", true, "341"},  {"5", true, "415"},
      {"4", false, "415"}, {"3", true, "153"},
  };
  RecentIds ids(3);
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string("adding ") + step.id);
    EXPECT_EQ(ids.Add(step.id), step.isNew);
    for (const char known : std::string_view("12345")) {
      RecentIds probe = ids;  // asked on a copy: asking remembers
      // The ids are single characters, so finding the character in the text is the same as finding
      // the id in the list.
      const bool remembered = std::string_view(step.remembered).find(known) != std::string_view::npos;
      EXPECT_EQ(probe.Add(std::string(1, known)), !remembered) << known;
    }
  }
}

TEST(RecentIds, ADeskRemembersItsLastTenThousandCalls) {
  RecentIds ids(kRememberedIds);
  const auto id = [](std::size_t n) { return "B-20261215093005-1-" + std::to_string(n); };
  for (std::size_t n = 0; n < kRememberedIds; ++n) ASSERT_TRUE(ids.Add(id(n))) << n;
  EXPECT_FALSE(ids.Add(id(0))) << "the first is still remembered with the memory just full";
  EXPECT_FALSE(ids.Add(id(kRememberedIds - 1)));
  EXPECT_TRUE(ids.Add(id(kRememberedIds)));
  EXPECT_FALSE(ids.Add(id(1)));
  EXPECT_TRUE(ids.Add(id(0))) << "forgotten for the newest, so new again (and it forgets the next oldest)";
  EXPECT_TRUE(ids.Add(id(1)));
  // The two ids added again just above took the places of id(1) and id(2), so id(3) is now the
  // oldest one held.
  EXPECT_FALSE(ids.Add(id(3)));
  EXPECT_FALSE(ids.Add(id(kRememberedIds)));
}

}  // namespace
}  // namespace qv590::logger
