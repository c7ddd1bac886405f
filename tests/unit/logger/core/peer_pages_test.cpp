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
  EXPECT_TRUE(gate.MayOpen({2026, 12, 31, 23, 55, 0}, justAfterMidnight, 0)) << "8 minutes, across the year";
}

TEST(PeerPages, AtMostFivePagesOpenInAnyMinute) {
  PeerPageGate gate;
  const std::uint64_t start = 5000000;
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(gate.MayOpen(kClock, kClock, start + i * 1000)) << i;
  EXPECT_FALSE(gate.MayOpen(kClock, kClock, start + 5000));
  EXPECT_FALSE(gate.MayOpen(kClock, kClock, start + 59999)) << "the first is not yet a minute old";
  EXPECT_TRUE(gate.MayOpen(kClock, kClock, start + 60000)) << "the first left the minute";
  EXPECT_FALSE(gate.MayOpen(kClock, kClock, start + 60500)) << "the second is still in it";
  EXPECT_TRUE(gate.MayOpen(kClock, kClock, start + 61000));
  // A call too far from the clock neither opens nor takes a place.
  EXPECT_FALSE(gate.MayOpen({2026, 12, 14, 9, 30, 0}, kClock, start + 200000));
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(gate.MayOpen(kClock, kClock, start + 200000 + i)) << i;
  EXPECT_FALSE(gate.MayOpen(kClock, kClock, start + 200005));
}

}  // namespace
}  // namespace qv590::logger
