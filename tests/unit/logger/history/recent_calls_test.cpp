/*
 * Checks the fixed slots that RecentCalls gives to the newest calls of one desk. Each new call of
 * the desk takes the slot of its sequence number modulo kRecentSlotCount, so a call keeps its slot
 * until another replaces it. OnFolded must be given the change of each Fold and answers with the
 * slot concerned, if there is one; Load works the same slots out from a history already read.
 * RowsOfRecentCall serves the other direction, turning another desk's account of a call into the
 * rows this history still lacks.
 */
#include "logger/history/recent_calls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/logger/history/history_fixtures.h"

namespace qv590::history {
namespace {

using E = HistoryEvent;

std::string Id(int n) { return "front-" + std::to_string(n); }

// Calls 0..count-1 of desk "front", a minute apart in time order.
void AddCalls(CallHistory& calls, RecentCalls* recent, int from, int count) {
  for (int n = from; n < from + count; ++n) {
    // The number becomes seconds and minutes, and hours in the next line: call 76 is at 10:01:16.
    // Times rise with n, so time order is the order of the numbers.
    HistoryRow row = CallRow(Id(n), "555", {}, n % 60, n / 60 % 60);
    row.time.hour = 10 + n / 3600;
    const CallHistory::Change change = calls.Fold(row);
    if (recent != nullptr) recent->OnFolded(calls, "front", change);
  }
}

TEST(RecentCalls, SlotIsTheSequenceModuloFiftyAndTheFiftyFirstReplacesSlotZero) {
  // With 101 calls slot 0 has held calls 0, 50 and 100 in turn, and only the last is left. A slot
  // not reached yet gives kNone.
  const struct {
    int calls;
    int slot;
    int expectedCall;  // -1: empty
  } cases[] = {{1, 0, 0}, {1, 1, -1}, {50, 49, 49}, {50, 0, 0}, {51, 0, 50}, {51, 1, 1}, {100, 49, 99}, {101, 0, 100}};
  for (const auto& c : cases) {
    CallHistory calls;
    RecentCalls recent;
    AddCalls(calls, &recent, 0, c.calls);
    const std::uint32_t in = recent.CallIn(c.slot);
    if (c.expectedCall < 0) {
      EXPECT_EQ(in, CallHistory::kNone) << c.calls << " calls, slot " << c.slot;
    } else {
      ASSERT_NE(in, CallHistory::kNone) << c.calls << " calls, slot " << c.slot;
      EXPECT_EQ(calls.Text(calls.Call(in).id), Id(c.expectedCall)) << c.calls << " calls, slot " << c.slot;
    }
  }
}

TEST(RecentCalls, ARestartKeepsEachOfTheNewestFiftyInItsSlot) {
  for (const int count : {3, 50, 51, 77}) {
    CallHistory calls;
    RecentCalls live;
    AddCalls(calls, &live, 0, count);
    RecentCalls loaded;
    // Load has to count all the calls of the desk and not just the fifty it keeps: with 77 calls
    // the sequence is 77, call 27 is in slot 27, call 50 in slot 0 and call 76 in slot 26.
    loaded.Load(calls, "front");
    EXPECT_EQ(loaded.Sequence(), live.Sequence());
    for (int slot = 0; slot < kRecentSlotCount; ++slot) EXPECT_EQ(loaded.CallIn(slot), live.CallIn(slot)) << slot;
    // And the next call goes on where the run before left off.
    AddCalls(calls, &live, count, 1);
    // After 77 calls the next has number 77 and goes to slot 27, in place of call 27.
    EXPECT_EQ(calls.Text(calls.Call(live.CallIn(count % kRecentSlotCount)).id), Id(count));
  }
}

TEST(RecentCalls, AChangeOfAKeptCallNamesItsSlotAndOthersNone) {
  CallHistory calls;
  RecentCalls recent;
  AddCalls(calls, &recent, 0, 51);  // call 0 is out, call 1 is in slot 1, call 50 in slot 0
  EXPECT_EQ(recent.OnFolded(calls, "front", calls.Fold(Row(E::Missed, Id(1)))), 1);
  EXPECT_EQ(recent.OnFolded(calls, "front", calls.Fold(DoneRow(Id(1), "back"))), 1);
  EXPECT_EQ(recent.OnFolded(calls, "front", calls.Fold(Row(E::Answered, Id(50)))), 0);
  EXPECT_EQ(recent.OnFolded(calls, "front", calls.Fold(Row(E::Answered, Id(0)))), std::nullopt);  // replaced
  HistoryRow other = CallRow("back-1", "555");
  other.desk = "back";
  EXPECT_EQ(recent.OnFolded(calls, "front", calls.Fold(other)), std::nullopt);  // another desk's call
  // Only a new call of this desk moves the sequence on; the outcomes, the done mark and the other
  // desk's call leave it at 51.
  EXPECT_EQ(recent.Sequence(), 51u);
}

// The id is made of the desk, the time, the line and a last number, and has to begin with the desk
// for the call to be accepted.
RecentCall Recent(CallOutcome outcome, int talk = -1, std::string doneBy = {}) {
  RecentCall recent;
  recent.id = "back-20261215143000-2-0";
  recent.desk = "back";
  recent.line = 2;
  recent.number = "+15551234567";
  recent.name = "Ann";
  recent.time = {2026, 12, 15, 14, 30, 0};
  recent.outcome = outcome;
  recent.talkSeconds = talk;
  recent.doneBy = std::move(doneBy);
  return recent;
}

// Writes each row as its event, with a colon and the desk that marked it where there is one, so
// the kind and order of the rows compare as one string.
std::string Events(const std::vector<HistoryRow>& rows) {
  std::string text;
  for (const HistoryRow& row : rows)
    text += std::string(EventText(row.event)) + (row.by.empty() ? "" : ":" + row.by) + " ";
  return text;
}

TEST(RecentCalls, ARecentCallOfAnotherDeskGivesOnlyTheRowsTheHistoryLacks) {
  using O = CallOutcome;
  const RecentCall base = Recent(O::None);
  HistoryRow callRow = CallRow(base.id, base.number, "Ann");
  // The fixtures make rows of desk "front", so each known row is moved to the desk of the recent
  // call.
  callRow.desk = "back";
  HistoryRow missedRow = Row(E::Missed, base.id);
  missedRow.desk = "back";
  HistoryRow answeredRow = Row(E::Answered, base.id);
  answeredRow.desk = "back";
  HistoryRow doneRow = DoneRow(base.id, "hall");
  doneRow.desk = "back";
  RecentCall otherLine = Recent(O::Missed);
  otherLine.line = 3;
  RecentCall notItsId = Recent(O::Missed);
  notItsId.id = "front-20261215143000-2-0";
  // A talk time gives an ended row in place of an answered one, so a new answered call with 75
  // seconds needs just call and ended. An answered outcome is not undone by a missed one, and the
  // done mark that came with the missed one is dropped too.
  const struct {
    const char* what;
    std::vector<HistoryRow> known;
    RecentCall recent;
    std::string expected;
  } cases[] = {
      {"new, ringing", {}, Recent(O::None), "call "},
      {"new, missed and done", {}, Recent(O::Missed, -1, "board"), "call missed done:board "},
      {"new, answered with its talk", {}, Recent(O::Answered, 75), "call ended "},
      {"known: nothing again", {callRow}, Recent(O::None), ""},
      {"known missed: the done mark only", {callRow, missedRow}, Recent(O::Missed, -1, "board"), "done:board "},
      {"first done mark wins", {callRow, missedRow, doneRow}, Recent(O::Missed, -1, "board"), ""},
      {"answered here outranks missed there", {callRow, answeredRow}, Recent(O::Missed, -1, "board"), ""},
      {"answered there outranks missed here", {callRow, missedRow}, Recent(O::Answered), "answered "},
      {"a new talk time", {callRow, answeredRow}, Recent(O::Answered, 80), "ended "},
      {"another line than the history's", {callRow}, otherLine, ""},
      {"an id not under its desk", {}, notItsId, ""},
  };
  for (const auto& c : cases) {
    CallHistory calls;
    for (const HistoryRow& row : c.known) calls.Fold(row);
    std::vector<HistoryRow> rows;
    // Each row is folded as soon as it is handed over, while RowsOfRecentCall is still at work, so
    // later rows meet a history that already holds the earlier ones.
    RowsOfRecentCall(calls, c.recent, [&](const HistoryRow& row) {
      rows.push_back(row);
      EXPECT_EQ(row.id, c.recent.id) << c.what;
      EXPECT_FALSE(calls.Fold(row).foreign) << c.what;
    });
    EXPECT_EQ(Events(rows), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace qv590::history
