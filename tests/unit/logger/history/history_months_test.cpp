/*
 * Checks the arithmetic on calendar months that decides which month files stay. ExpiredMonthFiles
 * and KeptMonthFiles split one list of names by the current month and the number of months to
 * keep, and a name that is no month file lands in neither. SecondsToNextMonth gives the time left
 * until that split can change.
 */
#include "logger/history/history_months.h"

#include <gtest/gtest.h>

namespace qv590::history {
namespace {

// Puts a space after each name, the last one too, so the expected strings end in a space and the
// order is compared as well.
std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + " ";
  return text;
}

TEST(HistoryMonths, KeepsTheLastCalendarMonthsAndNothingElseGoes) {
  // 2024-11.CSV stands last here but comes first in the results: they are sorted, and the case of
  // the extension does not matter.
  const std::vector<std::string> names = {"2024-12.csv", "2025-01.csv", "2026-11.csv", "2026-12.csv", "2027-01.csv",
                                          "2025-1.csv",  "notes.txt",   "2025-00.csv", "2025-13.CSV", "2024-11.CSV"};
  // The current month counts as one of those kept: in December 2026 with 24 months the oldest kept
  // is 2025-01, and a second after the year ends it is 2025-02. Asking for 0 months still keeps
  // the current one, and later months stay.
  const struct {
    logger::LocalTime now;
    int months;
    std::string expired, kept;
  } cases[] = {
      {{2026, 12, 31, 23, 59, 59}, 24, "2024-11.CSV 2024-12.csv ", "2025-01.csv 2026-11.csv 2026-12.csv 2027-01.csv "},
      {{2027, 1, 1, 0, 0, 0}, 24, "2024-11.CSV 2024-12.csv 2025-01.csv ", "2026-11.csv 2026-12.csv 2027-01.csv "},
      {{2026, 12, 1, 0, 0, 0}, 1, "2024-11.CSV 2024-12.csv 2025-01.csv 2026-11.csv ", "2026-12.csv 2027-01.csv "},
      {{2026, 12, 1, 0, 0, 0}, 2, "2024-11.CSV 2024-12.csv 2025-01.csv ", "2026-11.csv 2026-12.csv 2027-01.csv "},
      {{2026, 12, 1, 0, 0, 0}, 25, "2024-11.CSV ", "2024-12.csv 2025-01.csv 2026-11.csv 2026-12.csv 2027-01.csv "},
      {{2026, 12, 1, 0, 0, 0}, 0, "2024-11.CSV 2024-12.csv 2025-01.csv 2026-11.csv ", "2026-12.csv 2027-01.csv "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Joined(ExpiredMonthFiles(names, c.now, c.months)), c.expired) << c.months << " " << c.now.month;
    EXPECT_EQ(Joined(KeptMonthFiles(names, c.now, c.months)), c.kept) << c.months << " " << c.now.month;
  }
}

TEST(HistoryMonths, NamesAndTheChangeOfMonth) {
  EXPECT_EQ(MonthFileName({2026, 3, 9, 0, 0, 0}), "2026-03.csv");
  EXPECT_EQ(MonthOfFileName("2026-03.csv"), MonthNumber(2026, 3));
  // Month numbers run on across the year's end, so ages are plain differences.
  EXPECT_EQ(MonthNumber(2027, 1) - MonthNumber(2026, 12), 1);
  const struct {
    logger::LocalTime now;
    std::int64_t seconds;
  } cases[] = {
      {{2026, 12, 31, 23, 59, 59}, 1},          {{2026, 12, 31, 0, 0, 0}, 86400},
      {{2028, 2, 28, 0, 0, 0}, 2 * 86400},                                         // leap year: the 29th comes first
      {{2027, 2, 28, 0, 0, 0}, 86400},          {{2100, 2, 28, 12, 0, 0}, 43200},  // not a leap year
      {{2000, 2, 28, 12, 0, 0}, 86400 + 43200},                                    // a leap year
      {{2026, 4, 30, 23, 0, 0}, 3600},          {{2026, 1, 1, 0, 0, 0}, 31 * 86400},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SecondsToNextMonth(c.now), c.seconds) << c.now.year << "-" << c.now.month << "-" << c.now.day;
}

}  // namespace
}  // namespace qv590::history
