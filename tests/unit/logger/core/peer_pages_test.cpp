/*
 * Checks how the gate for pages of calls from other desks decides. MayOpen needs the call's date
 * to lie within ten minutes of the clock, and it also holds openings to five in any minute of a
 * separate millisecond counter. As the two checks read different times, a test can hold one still
 * and move the other. A gate remembers the pages it opened, so the table cases build a new one
 * each.
 */
#include "logger/core/peer_pages.h"

#include <gtest/gtest.h>

namespace qv590::logger {
namespace {

constexpr LocalTime kClock{2026, 12, 15, 9, 30, 0};

TEST(PeerPages, SecondsOfCountsAcrossDaysMonthsYearsAndLeapDays) {
  const struct {
    LocalTime earlier;
    LocalTime later;
    long long seconds;
  } cases[] = {
      {{1970, 1, 1, 0, 0, 0}, {1970, 1, 1, 0, 0, 1}, 1},
      {{2026, 12, 31, 23, 59, 59}, {2027, 1, 1, 0, 0, 0}, 1},
      {{2024, 2, 28, 23, 55, 0}, {2024, 3, 1, 0, 5, 0}, 86400 + 600},  // 29 February in between
      {{2026, 2, 28, 23, 55, 0}, {2026, 3, 1, 0, 5, 0}, 600},
      {{2000, 2, 29, 0, 0, 0}, {2000, 3, 1, 0, 0, 0}, 86400},
      {{2026, 4, 30, 12, 0, 0}, {2026, 5, 1, 12, 0, 0}, 86400},
  };
  for (const auto& c : cases) EXPECT_EQ(SecondsOf(c.later) - SecondsOf(c.earlier), c.seconds) << c.seconds;
  EXPECT_EQ(SecondsOf({1970, 1, 1, 0, 0, 0}), 0);
  // From 1 January 1970 to 15 December 2026 there are 20802 days, and 20802 * 86400 is 1797292800.
  // A fixed total catches an error that would cancel out in the differences above.
  EXPECT_EQ(SecondsOf({2026, 12, 15, 0, 0, 0}), 1797292800);
}

TEST(PeerPages, OnlyACallWithinTenMinutesOfTheClockEitherWayOpens) {
  const struct {
    LocalTime calldate;
    bool opens;
  } cases[] = {
      {kClock, true},
      {{2026, 12, 15, 9, 20, 0}, true},    // 10 minutes before: not more
      {{2026, 12, 15, 9, 40, 0}, true},    // 10 minutes after
      {{2026, 12, 15, 9, 19, 59}, false},  // a second more
      {{2026, 12, 15, 9, 40, 1}, false},
      {{2026, 12, 12, 9, 30, 0}, false},  // the weekend's calls
      {{2025, 12, 15, 9, 30, 0}, false},  // same day and time, another year
      {{2026, 11, 15, 9, 30, 0}, false},
  };
  for (const auto& c : cases) {
    PeerPageGate gate;  // a fresh gate each: the rate plays no part here
    EXPECT_EQ(gate.MayOpen(c.calldate, kClock, 1000), c.opens)
        << c.calldate.day << " " << c.calldate.hour << ":" << c.calldate.minute << ":" << c.calldate.second;
  }
  const LocalTime justAfterMidnight{2027, 1, 1, 0, 3, 0};
  PeerPageGate gate;
  EXPECT_TRUE(gate.MayOpen(LocalTime{2026, 12, 31, 23, 55, 0}, justAfterMidnight, 0)) << "8 minutes, across the year";
}

TEST(PeerPages, WithBothOffsetsKnownTheInstantsAreComparedElseTheClocks) {
  const struct {
    const char* what;
    // The second member is the offset from UTC in minutes, and a case that omits it leaves it
    // unknown. With both known, each clock less its offset is compared: 14:00 at 330 is 08:30 and
    // 09:35 at 60 is 08:35, five minutes apart. With either unknown, the wall clocks are compared
    // as they stand.
    PeerClock calldate, clock;
    bool opens;
  } cases[] = {
      // Central Europe, 29 March 2026: 02:00 CET becomes 03:00 CEST.
      {"4 minutes old across the change to summer time",
       {{2026, 3, 29, 1, 58, 0}, 60},
       {{2026, 3, 29, 3, 2, 0}, 120},
       true},
      {"the same by the clocks alone", {{2026, 3, 29, 1, 58, 0}}, {{2026, 3, 29, 3, 2, 0}, 120}, false},
      // 25 October 2026: 03:00 CEST becomes 02:00 CET.
      {"63 minutes old across the change back", {{2026, 10, 25, 2, 58, 0}, 120}, {{2026, 10, 25, 3, 1, 0}, 60}, false},
      {"the same by the clocks alone", {{2026, 10, 25, 2, 58, 0}, 120}, {{2026, 10, 25, 3, 1, 0}}, true},
      {"a desk one zone west, 3 minutes old", {{2026, 12, 15, 8, 27, 0}, 0}, {kClock, 60}, true},
      {"a desk one zone west, 11 minutes old", {{2026, 12, 15, 8, 19, 0}, 0}, {kClock, 60}, false},
      {"India and Central Europe", {{2026, 12, 15, 14, 0, 0}, 330}, {{2026, 12, 15, 9, 35, 0}, 60}, true},
      {"ten minutes ahead, at the edge", {{2026, 12, 15, 9, 40, 0}, -300}, {{2026, 12, 15, 15, 30, 0}, 60}, true},
      {"a second more", {{2026, 12, 15, 9, 40, 1}, -300}, {{2026, 12, 15, 15, 30, 0}, 60}, false},
  };
  for (const auto& c : cases) {
    PeerPageGate gate;
    EXPECT_EQ(gate.MayOpen(c.calldate, c.clock, 1000), c.opens) << c.what;
  }
}

TEST(PeerPages, AtMostFivePagesOpenInAnyMinute) {
  PeerPageGate gate;
  const std::uint64_t start = 5000000;
  // The call's date equals the clock throughout, so the counter alone decides here.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(gate.MayOpen(kClock, kClock, start + i * 1000)) << i;
  EXPECT_FALSE(gate.MayOpen(kClock, kClock, start + 5000));
  EXPECT_FALSE(gate.MayOpen(kClock, kClock, start + 59999)) << "the first is not yet a minute old";
  // Refused calls take no place: had those at 5000 and 59999 counted, the gate would still be full
  // here. The openings at 1000 to 4000 are still in the minute, and this one makes five again.
  EXPECT_TRUE(gate.MayOpen(kClock, kClock, start + 60000)) << "the first left the minute";
  EXPECT_FALSE(gate.MayOpen(kClock, kClock, start + 60500)) << "the second is still in it";
  EXPECT_TRUE(gate.MayOpen(kClock, kClock, start + 61000));
  // A call too far from the clock neither opens nor takes a place.
  EXPECT_FALSE(gate.MayOpen(LocalTime{2026, 12, 14, 9, 30, 0}, kClock, start + 200000));
  // All five places are free: the last opening was 139 seconds ago, and the refused call just
  // above used none.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(gate.MayOpen(kClock, kClock, start + 200000 + i)) << i;
  EXPECT_FALSE(gate.MayOpen(kClock, kClock, start + 200005));
}

}  // namespace
}  // namespace qv590::logger
