#include "logger/history/history_list.h"

#include <gtest/gtest.h>

#include "tests/unit/logger/history/history_fixtures.h"

namespace qv590::history {
namespace {

using E = HistoryEvent;

class HistoryListTest : public ::testing::Test {
 protected:
  void Fold(const HistoryRow& row) { list.OnFolded(calls.Fold(row)); }
  std::string Shown() const {
    std::string numbers;
    for (std::size_t row = 0; row < list.Count(); ++row) numbers += calls.Text(calls.Call(list.CallAt(row)).number);
    return numbers;
  }

  CallHistory calls;
  HistoryList list{calls};
};

TEST_F(HistoryListTest, NewestFirstFilteredAsTheUserTypes) {
  Fold(CallRow("front-1", "1", "Ann", 1));
  Fold(Row(E::Missed, "front-1", 2));
  Fold(CallRow("front-2", "2", "Bob", 3));
  Fold(CallRow("front-3", "3", "Anna", 4));
  Fold(Row(E::Missed, "front-3", 5));
  EXPECT_EQ(Shown(), "321");
  list.SetFilter("ann", false);
  EXPECT_EQ(Shown(), "31");
  list.SetFilter("", true);
  EXPECT_EQ(Shown(), "31");
  Fold(DoneRow("front-3", "back", 6));
  EXPECT_EQ(Shown(), "1");
  list.SetFilter("2", false);
  EXPECT_EQ(Shown(), "2");
  Fold(CallRow("front-4", "42", "", 7));  // new, and matching: at the top at once
  EXPECT_EQ(Shown(), "422");
  Fold(CallRow("front-5", "5", "", 8));  // new, not matching
  EXPECT_EQ(Shown(), "422");
  EXPECT_EQ(list.RowOf(*calls.Find("front-2")), 1u);
  EXPECT_EQ(list.RowOf(*calls.Find("front-5")), list.Count());
  Fold(CallRow("front-0", "20", "", 0));  // new but older than the others: in its place
  EXPECT_EQ(Shown(), "42220");
  list.SetFilter("", false);
  EXPECT_EQ(Shown(), "54232120");
  std::string oldest;
  for (const std::uint32_t index : list.OldestFirst()) oldest += calls.Text(calls.Call(index).number);
  EXPECT_EQ(oldest, "20123425");
}

TEST_F(HistoryListTest, UnfilteredACallThatKeepsItsPlaceOrMovesIsShownWhereItIs) {
  Fold(CallRow("front-1", "1", "", 1));
  HistoryRow early = Row(E::Missed, "front-9", 2);  // before its call row: in the place of this row
  early.number = "9";
  Fold(early);
  Fold(CallRow("front-3", "3", "", 3));
  Fold(CallRow("front-5", "5", "", 5));
  EXPECT_EQ(Shown(), "5391");
  Fold(Row(E::Missed, "front-3", 6));  // an outcome: the same place
  Fold(DoneRow("front-3", "back", 7));
  EXPECT_EQ(Shown(), "5391");
  Fold(CallRow("front-9", "9", "", 9));  // its call row, later than the others: now the newest
  EXPECT_EQ(Shown(), "9531");
  Fold(Row(E::Answered, "front-9", 10));
  EXPECT_EQ(Shown(), "9531");
  HistoryRow late = Row(E::Answered, "front-7", 8);
  late.number = "7";
  Fold(late);
  Fold(CallRow("front-7", "7", "", 0));  // its call row, older than all: now the oldest
  EXPECT_EQ(Shown(), "95317");
  list.SetFilter("", false);  // filtered again from the start: the same
  EXPECT_EQ(Shown(), "95317");
}

}  // namespace
}  // namespace qv590::history
