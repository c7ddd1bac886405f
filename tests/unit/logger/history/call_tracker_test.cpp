#include "logger/history/call_tracker.h"

#include <gtest/gtest.h>

#include <vector>

#include "device/device_event.h"

namespace qv590::history {
namespace {

// Keeps the rows in the order they were sent. The tracker writes into it, so it is declared before
// the tracker in each test and outlives it.
class Rows final : public RowSink {
 public:
  void OnHistoryRow(const HistoryRow& row) override { rows.push_back(row); }
  std::vector<HistoryRow> rows;
};

// One step of a line's life: a caller ID (code 9 with its number) or an event with its data.
struct Step {
  int code;
  std::int32_t data = 0;
  const char* number = "";
};

constexpr Step Ring{EVT_LINE_STATE, LS_RING};
constexpr Step RingOff{EVT_LINE_STATE, LS_RING_OFF};
constexpr Step OffHook{EVT_LINE_STATE, LS_HOOK_OFF_PR_POS};
constexpr Step DialOut{EVT_LINE_STATE, LS_HOOK_OFF_PR_NEG};
constexpr Step OnHook{EVT_LINE_STATE, LS_HOOK_ON_PR_POS};
constexpr Step Missed{EVT_MISSED_CALL};
constexpr Step NoLine{EVT_LINE_STATE, LS_NO_LINE};
constexpr Step Unplugged{EVT_USB_DISABLE};
constexpr Step Talk(std::int32_t seconds) { return {EVT_TALK_TIME, seconds}; }
constexpr Step CallerId(const char* number) { return {EVT_CALLER_ID, 0, number}; }

// The rows as "event:number:talk" texts, each with its id's ending.
std::string Play(const std::vector<Step>& steps) {
  Rows rows;
  CallTracker tracker(rows);
  tracker.SetDesk("front");
  // Each step takes one second, so the number after the slash in an expected row is the index of a
  // step, counted from 0. The counter moves on only with a caller ID: the first is front-cid-7,
  // the next front-cid-8.
  int second = 0, counter = 7;
  for (const Step& step : steps) {
    const LocalTime now{2026, 12, 15, 14, 30, second++};
    if (step.code == EVT_CALLER_ID) {
      CallerIdArrival call;
      call.line = 2;
      call.number = step.number;
      call.time = now;
      call.id = "front-cid-" + std::to_string(counter++);
      call.page = "http://crm/?tel=" + call.number;
      tracker.OnCallerId(call);
    } else {
      // The counter goes in because a call without a caller ID gets its id from the tracker: desk,
      // time of the first ring, line and counter, as in front-20261215143000-2-7.
      tracker.OnLineEvent(2, step.code, step.data, now, counter);
    }
  }
  std::string text;
  for (const HistoryRow& row : rows.rows) {
    EXPECT_EQ(row.line, 2);
    EXPECT_EQ(row.desk, "front");
    // The page must be there on a call row that has a number, and on no other row.
    EXPECT_EQ(row.page.empty(), row.event != HistoryEvent::Call || row.number.empty()) << row.id;
    // For example "ended:555:75@front-cid-7/6" is an ended row for number 555 with 75 seconds of
    // talk, timed at step 6. A talk of -1 means the row has none.
    text += std::string(EventText(row.event)) + ":" + row.number + ":" + std::to_string(row.talkSeconds) + "@" +
            row.id + "/" + std::to_string(row.time.second) + " ";
  }
  return text;
}

TEST(CallTracker, TellsWhatBecameOfEachCall) {
  // The ended row waits for both the hang-up and a talk time: with the hang-up at step 3 and the
  // time at step 4, it comes at 4. A lost line also ends the call, with the last time heard.
  // Without a caller ID the call row is held back until the call is answered or missed, then bears
  // the first ring's time; that is why a ring that just stops leaves nothing. Talk times are held
  // between 0 and 86400, the seconds of a day: -5 gives 0 and 999999 gives 86400.
  const struct {
    const char* what;
    std::vector<Step> steps;
    std::string rows;
  } cases[] = {
      {"rung, answered, talked 75 s, hung up",
       {Ring, CallerId("555"), Ring, OffHook, Talk(70), Talk(75), OnHook},
       "call:555:-1@front-cid-7/1 answered:555:-1@front-cid-7/3 ended:555:75@front-cid-7/6 "},
      {"the talk time after the hang-up",
       {Ring, CallerId("555"), OffHook, OnHook, Talk(75)},
       "call:555:-1@front-cid-7/1 answered:555:-1@front-cid-7/2 ended:555:75@front-cid-7/4 "},
      {"missed",
       {Ring, CallerId("555"), Ring, Ring, RingOff, Missed},
       "call:555:-1@front-cid-7/1 missed:555:-1@front-cid-7/5 "},
      {"no caller ID, answered: the call is the first ring's",
       {Ring, Ring, OffHook, Talk(3), OnHook},
       "call::-1@front-20261215143000-2-7/0 answered::-1@front-20261215143000-2-7/2 "
       "ended::3@front-20261215143000-2-7/4 "},
      {"no caller ID, missed",
       {Ring, RingOff, Ring, RingOff, Missed},
       "call::-1@front-20261215143000-2-7/0 missed::-1@front-20261215143000-2-7/4 "},
      {"a ring that just stops is not a call yet", {Ring, RingOff}, ""},
      {"dialling out is no call", {DialOut, Talk(20), OnHook, Missed}, ""},
      {"a caller ID without a ring",
       {CallerId("555"), Missed},
       "call:555:-1@front-cid-7/0 missed:555:-1@front-cid-7/1 "},
      {"two calls in a row",
       {Ring, CallerId("1"), Missed, Ring, CallerId("2"), OffHook, Talk(1), OnHook},
       "call:1:-1@front-cid-7/1 missed:1:-1@front-cid-7/2 call:2:-1@front-cid-8/4 answered:2:-1@front-cid-8/5 "
       "ended:2:1@front-cid-8/7 "},
      {"missed once only", {Ring, CallerId("1"), Missed, Missed}, "call:1:-1@front-cid-7/1 missed:1:-1@front-cid-7/2 "},
      {"answered once only",
       {Ring, CallerId("1"), OffHook, OffHook, Missed},
       "call:1:-1@front-cid-7/1 answered:1:-1@front-cid-7/2 "},
      {"talk times bounded",
       {CallerId("1"), OffHook, Talk(-5), OnHook, CallerId("2"), OffHook, Talk(999999), OnHook},
       "call:1:-1@front-cid-7/0 answered:1:-1@front-cid-7/1 ended:1:0@front-cid-7/3 call:2:-1@front-cid-8/4 "
       "answered:2:-1@front-cid-8/5 ended:2:86400@front-cid-8/7 "},
      {"the line goes during the call",
       {CallerId("1"), OffHook, Talk(9), NoLine, Talk(10)},
       "call:1:-1@front-cid-7/0 answered:1:-1@front-cid-7/1 ended:1:9@front-cid-7/3 "},
      {"the box goes while it rings", {Ring, CallerId("1"), Unplugged, Missed}, "call:1:-1@front-cid-7/1 "},
  };
  for (const auto& c : cases) EXPECT_EQ(Play(c.steps), c.rows) << c.what;
}

TEST(CallTracker, LinesAreApartAndOutsideLinesIgnored) {
  Rows rows;
  CallTracker tracker(rows);
  tracker.SetDesk("front");
  const LocalTime now{2026, 12, 15, 14, 30, 0};
  tracker.OnLineEvent(1, EVT_LINE_STATE, LS_RING, now, 0);
  tracker.OnLineEvent(3, EVT_LINE_STATE, LS_HOOK_OFF_PR_POS, now, 0);  // another line answers
  tracker.OnLineEvent(0, EVT_MISSED_CALL, 0, now, 0);
  tracker.OnLineEvent(5, EVT_MISSED_CALL, 0, now, 0);
  EXPECT_TRUE(rows.rows.empty());
  tracker.OnLineEvent(1, EVT_MISSED_CALL, 0, now, 0);
  // The ring alone wrote nothing; being missed sends the call row and the missed row together.
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[1].event, HistoryEvent::Missed);
  EXPECT_EQ(rows.rows[1].line, 1);
  CallerIdArrival outside;
  outside.line = 5;
  tracker.OnCallerId(outside);
  EXPECT_EQ(rows.rows.size(), 2u);
}

}  // namespace
}  // namespace qv590::history
