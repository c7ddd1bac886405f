/*
 * Checks how history rows fold into calls: rows with the same id become one call whatever order
 * they come in, and rows that do not fit their desk or call are refused as foreign. Calls are
 * reached in two ways, by position in InTimeOrder and by id through Find; both give an index that
 * Call turns into the call. The rows come from the fixtures, whose last argument here is the
 * second of the row's time.
 */
#include "logger/history/call_history.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/unit/logger/history/history_fixtures.h"

namespace qv590::history {
namespace {

using E = HistoryEvent;

// What the single call must look like once all rows of a case are folded.
struct Folded {
  std::string number;
  CallOutcome outcome;
  // In seconds; -1 as long as no ended row has brought a talk time.
  int talk;
  std::string doneBy;
  // The local time as one decimal number, year first: 20261215143005 is 2026-12-15 14:30:05, so
  // comparing numbers compares times.
  std::uint64_t when;
};

TEST(CallHistory, FoldsRowsIntoOneCallPerIdWhateverTheirOrder) {
  const std::string id = "front-1";
  const HistoryRow call = CallRow(id, "+44 20 7946 0018", "Ann", 5);
  const HistoryRow answered = Row(E::Answered, id, 9);
  const HistoryRow missed = Row(E::Missed, id, 20);
  // An ended row makes a call answered even with no answered row. It comes twice with different
  // times so that the cases can show the later one counts: 75, then 80, gives 80.
  const HistoryRow ended75 = EndedRow(id, 75, 40);
  const HistoryRow ended80 = EndedRow(id, 80, 41);
  const HistoryRow doneBack = DoneRow(id, "back", 50);
  const HistoryRow doneHall = DoneRow(id, "hall", 51);
  // An outcome row that has a number of its own, to show that it fills in for a call row that is
  // absent but gives way to the call row's number, even when that comes second.
  HistoryRow answerWithNumber = answered;
  answerWithNumber.number = "555";
  // The call row sets the time, here second 5. Without one, the first outcome row folded does:
  // missed at 20 and then answered at 9 stays at 143020, although the second row is earlier.
  const struct {
    const char* what;
    std::vector<HistoryRow> rows;
    Folded expected;
  } cases[] = {
      {"rung only", {call}, {"+44 20 7946 0018", CallOutcome::None, -1, "", 20261215143005}},
      {"answered and ended",
       {call, answered, ended75},
       {"+44 20 7946 0018", CallOutcome::Answered, 75, "", 20261215143005}},
      {"ended before its call row",
       {ended75, call},
       {"+44 20 7946 0018", CallOutcome::Answered, 75, "", 20261215143005}},
      {"the last talk time heard",
       {call, answered, ended75, ended80},
       {"+44 20 7946 0018", CallOutcome::Answered, 80, "", 20261215143005}},
      {"repeated rows",
       {call, call, missed, missed, doneBack, doneBack},
       {"+44 20 7946 0018", CallOutcome::Missed, -1, "back", 20261215143005}},
      {"first done mark wins",
       {call, missed, doneBack, doneHall},
       {"+44 20 7946 0018", CallOutcome::Missed, -1, "back", 20261215143005}},
      {"done before missed",
       {doneHall, call, missed},
       {"+44 20 7946 0018", CallOutcome::Missed, -1, "hall", 20261215143005}},
      {"done on an answered call shows nothing",
       {call, answered, doneBack},
       {"+44 20 7946 0018", CallOutcome::Answered, -1, "", 20261215143005}},
      {"answered outranks missed",
       {call, missed, answered},
       {"+44 20 7946 0018", CallOutcome::Answered, -1, "", 20261215143005}},
      {"missed after answered",
       {call, answered, missed},
       {"+44 20 7946 0018", CallOutcome::Answered, -1, "", 20261215143005}},
      {"no call row: the outcome row places it", {missed}, {"", CallOutcome::Missed, -1, "", 20261215143020}},
      {"no call row: a later row's number",
       {missed, answerWithNumber},
       {"555", CallOutcome::Answered, -1, "", 20261215143020}},
      {"the call row's number outranks the others",
       {answerWithNumber, call},
       {"+44 20 7946 0018", CallOutcome::Answered, -1, "", 20261215143005}},
  };
  for (const auto& c : cases) {
    CallHistory history;
    for (const HistoryRow& row : c.rows) EXPECT_FALSE(history.Fold(row).foreign) << c.what;
    // Stops the test here if there is no call, since the next line reads the first entry.
    ASSERT_EQ(history.InTimeOrder().size(), 1u) << c.what;
    // The call's number is not a string itself; Text gets it from the history, as DoneBy and Desk
    // do for their values, so a call can only be read together with its own history.
    const HistoryCall& got = history.Call(history.InTimeOrder()[0]);
    EXPECT_EQ(history.Text(got.number), c.expected.number) << c.what;
    EXPECT_EQ(got.outcome, c.expected.outcome) << c.what;
    EXPECT_EQ(got.talkSeconds, c.expected.talk) << c.what;
    EXPECT_EQ(history.DoneBy(got), c.expected.doneBy) << c.what;
    EXPECT_EQ(got.when, c.expected.when) << c.what;
    EXPECT_EQ(history.Desk(got), "front") << c.what;
  }
}

TEST(CallHistory, ForeignRowsAndLoneDoneMarksMakeNoCall) {
  CallHistory history;
  HistoryRow otherDesk = CallRow("back-1", "1");  // its id is not of its desk "front"
  EXPECT_TRUE(history.Fold(otherDesk).foreign);
  // The id starts with the desk's name "front" but goes on without the dash, so comparing the
  // start alone would wrongly accept it.
  HistoryRow prefix = CallRow("frontier-1", "1");
  EXPECT_TRUE(history.Fold(prefix).foreign);
  EXPECT_FALSE(history.Fold(CallRow("front-1", "1")).foreign);
  // The id is that of the call just folded and only the line differs, which is enough to make the
  // row foreign.
  HistoryRow wrongLine = Row(E::Answered, "front-1");
  wrongLine.line = 3;
  EXPECT_TRUE(history.Fold(wrongLine).foreign);
  HistoryRow wrongDesk = Row(E::Missed, "front-1");
  wrongDesk.desk = "front-1";  // an id "front-1-..." would fit it, this one does not
  EXPECT_TRUE(history.Fold(wrongDesk).foreign);
  // A done mark with no call is not foreign: it adds nothing to the list but is kept for the call
  // that may follow.
  const CallHistory::Change lone = history.Fold(DoneRow("front-2", "back"));
  EXPECT_FALSE(lone.added);
  EXPECT_EQ(history.InTimeOrder().size(), 1u);
  // The foreign answered and missed rows above bore this call's id, yet left its outcome alone.
  EXPECT_EQ(history.Call(0).outcome, CallOutcome::None);
  // The lone mark's call comes after all, missed: it is done.
  EXPECT_TRUE(history.Fold(Row(E::Missed, "front-2", 1)).added);
  ASSERT_EQ(history.InTimeOrder().size(), 2u);
  EXPECT_EQ(history.DoneBy(history.Call(history.InTimeOrder()[1])), "back");
}

TEST(CallHistory, KeepsCallsInTimeOrderAndFindsThemById) {
  CallHistory history;
  history.Fold(CallRow("front-a", "1", "", 30));
  history.Fold(CallRow("front-b", "2", "", 10));
  history.Fold(Row(E::Missed, "front-c", 20));    // placed by its own time until its call row comes
  history.Fold(CallRow("front-d", "4", "", 10));  // same second as b: after it
  // Spells the order as the last letters of the ids: substr(6) cuts off the six characters of
  // "front-".
  const auto order = [&] {
    std::string ids;
    for (const std::uint32_t index : history.InTimeOrder()) ids += history.Text(history.Call(index).id).substr(6);
    return ids;
  };
  EXPECT_EQ(order(), "bdca");
  // Second 40 replaces the 20 of the missed row, so c goes from between d and a to behind a, which
  // is at 30.
  history.Fold(CallRow("front-c", "3", "", 40));  // its call row moves it
  EXPECT_EQ(order(), "bdac");
  // Looked up after the move, so a change of time order must not upset the search by id.
  for (const char* id : {"front-a", "front-b", "front-c", "front-d"}) {
    const std::optional<std::uint32_t> index = history.Find(id);
    ASSERT_TRUE(index) << id;
    EXPECT_EQ(history.Text(history.Call(*index).id), id);
  }
  EXPECT_FALSE(history.Find("front-e"));
  // The start of known ids is not itself a known id.
  EXPECT_FALSE(history.Find("front"));
}

TEST(CallHistory, HoldsManyCallsFindingEach) {
  CallHistory history;
  for (int i = 0; i < 5000; ++i) history.Fold(CallRow("front-" + std::to_string(i), std::to_string(i)));
  ASSERT_EQ(history.Size(), 5000u);
  // A sample of every seventh call. Each number repeats its id's counter, so an index that leads
  // to another call shows up as a wrong number.
  for (int i = 0; i < 5000; i += 7) {
    const std::optional<std::uint32_t> index = history.Find("front-" + std::to_string(i));
    ASSERT_TRUE(index);
    EXPECT_EQ(history.Text(history.Call(*index).number), std::to_string(i));
  }
}

}  // namespace
}  // namespace qv590::history
