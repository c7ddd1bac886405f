/*
 * Checks the texts shown for a call, from the talk time alone up to whole rows built by folding
 * history rows and asking CellText for each column.
 */
#include "logger/history/history_cells.h"

#include <gtest/gtest.h>

#include "tests/unit/logger/history/history_fixtures.h"

namespace qv590::history {
namespace {

TEST(HistoryCells, TalkTimeAsMinutesAndSeconds) {
  // Minutes are not carried into hours, so 3600 seconds read 60:00, and -1, no talk time, leaves
  // the cell empty.
  const struct {
    int seconds;
    const char* text;
  } cases[] = {{-1, ""},     {0, "0:00"},  {7, "0:07"},     {59, "0:59"},
               {60, "1:00"}, {75, "1:15"}, {3600, "60:00"}, {86400, "1440:00"}};
  for (const auto& c : cases) EXPECT_EQ(TalkText(c.seconds), c.text) << c.seconds;
}

TEST(HistoryCells, EachColumnAsAUserReadsIt) {
  CallHistory calls;
  calls.Fold(CallRow("front-1", "+44 20 7946 0018", "Ann", 5));
  calls.Fold(Row(HistoryEvent::Answered, "front-1", 6));
  calls.Fold(EndedRow("front-1", 75, 50));
  calls.Fold(CallRow("front-2", "", "", 7));
  calls.Fold(Row(HistoryEvent::Missed, "front-2", 8));
  calls.Fold(DoneRow("front-2", "back", 9));
  // Joins the cells in column order with a bar after each, so empty cells stay visible. The id
  // must have been folded before, as the result of Find is used unchecked.
  const auto row = [&](const char* id) {
    std::string text;
    for (int column = 0; column < kHistoryColumns; ++column)
      text += CellText(calls, *calls.Find(id), static_cast<HistoryColumn>(column)) + "|";
    return text;
  };
  EXPECT_EQ(row("front-1"), "2026-12-15 14:30:05|2|front|+44 20 7946 0018|Ann|answered|1:15||");
  EXPECT_EQ(row("front-2"), "2026-12-15 14:30:07|2|front|Unknown||missed||back|");
}

}  // namespace
}  // namespace qv590::history
