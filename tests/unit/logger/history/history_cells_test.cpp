#include "logger/history/history_cells.h"

#include <gtest/gtest.h>

#include "tests/unit/logger/history/history_fixtures.h"

namespace qv590::history {
namespace {

TEST(HistoryCells, TalkTimeAsMinutesAndSeconds) {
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
  const auto row = [&](const char* id) {
    std::string text;
    for (int column = 0; column < kHistoryColumns; ++column)
      text += CellText(calls, *calls.Find(id), static_cast<HistoryColumn>(column)) + "|";
    return text;
  };
  EXPECT_EQ(row("front-1"), "2026-12-15 14:30:05|2|front|+44 20 7946 0018|Ann|answered|1:15||");
  EXPECT_EQ(row("front-2"), "2026-12-15 14:30:07|2|front|Unknown||missed||back|");
}

// "Open page" hands a stored address to the shell: a web address only, and none that could end the browser's
// quoted argument and add its own (a quote), or carry a line end or another control character.
TEST(HistoryCells, OpensOnlyAPlainWebAddress) {
  const struct {
    std::string_view page;
    bool opens;
  } cases[] = {
      {"http://crm.example/?n=%2B44", true},
      {"HTTPS://crm.example/", true},
      {"http://x", true},
      {"http://", false},
      {"https://", false},
      {"", false},
      {"file:///C:/Windows/System32/calc.exe", false},
      {"C:\\Windows\\System32\\calc.exe", false},
      {"httpx://crm.example/", false},
      {"http://x\" --renderer-cmd-prefix=calc \"", false},
      {"http://x\"", false},
      {"http://x/\r\ncalc", false},
      {"http://x/\tcalc", false},
      {std::string_view("http://x/\0calc", 15), false},
      {"http://x/\x7F", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPageToOpen(c.page), c.opens) << c.page;
}

}  // namespace
}  // namespace qv590::history
