/*
 * Runs one small state machine per line and hands rows to the sink as the states change. A caller
 * ID or a first ring fills the line's call, which later rows copy, so the rows of a call share its
 * id. A ring's call row is held back until the ring is answered or missed; a caller ID that comes
 * first replaces it. The talk time may come before or after the hang-up, and the ended row waits
 * for it.
 */
#include "logger/history/call_tracker.h"

#include <algorithm>

#include "device/device_event.h"
#include "logger/core/call_texts.h"

namespace qv590::history {

void CallTracker::Emit(const Line& line, HistoryEvent event, const LocalTime& time, int talkSeconds) {
  HistoryRow row = line.call;
  row.event = event;
  row.time = time;
  row.talkSeconds = talkSeconds;
  if (event != HistoryEvent::Call) row.page.clear();
  sink_.OnHistoryRow(row);
}

void CallTracker::WriteUnknownCall(Line& line) {
  // Uses the ring's time, not that of the answer or the miss.
  Emit(line, HistoryEvent::Call, line.call.time);
  line.state = State::Offered;
}

void CallTracker::OnCallerId(const CallerIdArrival& call) {
  if (call.line < 1 || call.line > 4) return;
  Line& line = lines_[static_cast<std::size_t>(call.line - 1)];
  line.call = HistoryRow{};
  line.call.time = call.time;
  line.call.id = call.id;
  line.call.desk = desk_;
  line.call.line = call.line;
  line.call.number = call.number;
  line.call.name = call.name;
  line.call.page = call.page;
  line.talkSeconds = -1;
  Emit(line, HistoryEvent::Call, call.time);
  // Whatever the line did before, this is its call now; one that was still waiting for its talk time is left.
  line.state = State::Offered;
}

void CallTracker::OnLineState(Line& line, std::int32_t state, const LocalTime& now) {
  switch (state) {
    case LS_RING:
      // Further rings after the caller ID change nothing, so the offered call stands.
      if (line.state == State::Idle || line.state == State::HungUp) line.state = State::Ringing;
      return;
    case LS_HOOK_OFF_PR_POS:
    case LS_HOOK_OFF_PR_NEG:
      // The written call leaves the state Offered, so the next test goes on to write the answered
      // row.
      if (line.state == State::Ringing) WriteUnknownCall(line);
      if (line.state == State::Offered) {
        Emit(line, HistoryEvent::Answered, now);
        line.state = State::Talking;
        // A ring without caller ID may still carry the previous call's seconds, which would end
        // this one with a wrong time.
        line.talkSeconds = -1;
      } else if (line.state != State::Talking) {
        line.state = State::Dialling;
      }
      return;
    case LS_HOOK_ON_PR_POS:
    case LS_HOOK_ON_PR_NEG:
    case LS_HOOK_ON_NOPR:
      if (line.state == State::Talking) {
        if (line.talkSeconds >= 0) {
          Emit(line, HistoryEvent::Ended, now, line.talkSeconds);
          line.state = State::Idle;
        } else {
          line.state = State::HungUp;
        }
      } else if (line.state == State::Dialling) {
        line.state = State::Idle;
      }
      return;
    case LS_NO_LINE:
      // With no talk time heard, the answered row stays the call's last.
      if (line.state == State::Talking && line.talkSeconds >= 0) Emit(line, HistoryEvent::Ended, now, line.talkSeconds);
      line.state = State::Idle;
      return;
    default: return;
  }
}

void CallTracker::OnLineEvent(int lineNumber, int code, std::int32_t data, const LocalTime& now, int counter) {
  if (lineNumber < 1 || lineNumber > 4) return;
  Line& line = lines_[static_cast<std::size_t>(lineNumber - 1)];
  switch (code) {
    case EVT_LINE_STATE: {
      // Only the step into Ringing makes a new call; repeated rings keep the first one's time and
      // id.
      const State before = line.state;
      OnLineState(line, data, now);
      if (before != State::Ringing && line.state == State::Ringing) {
        // A ring that may stay without caller ID: its call is known by the ring's time.
        line.call = HistoryRow{};
        line.call.time = now;
        line.call.desk = desk_;
        line.call.line = lineNumber;
        std::string calldate;
        logger::AppendCallDate(calldate, now);
        line.call.id = logger::CallId(desk_, calldate, lineNumber, counter);
      }
      return;
    }
    case EVT_MISSED_CALL:
      if (line.state == State::Ringing) WriteUnknownCall(line);
      if (line.state != State::Offered) return;
      Emit(line, HistoryEvent::Missed, now);
      line.state = State::Idle;
      return;
    case EVT_TALK_TIME: {
      // Kept at 0 or more, since -1 means not heard: a reported -5 becomes 0 and still ends the
      // call.
      const int seconds = std::clamp<std::int32_t>(data, 0, kMaxTalkSeconds);
      if (line.state == State::Talking) line.talkSeconds = seconds;
      if (line.state != State::HungUp) return;
      Emit(line, HistoryEvent::Ended, now, seconds);
      line.state = State::Idle;
      return;
    }
    case EVT_USB_DISABLE:
      // The box is gone: nothing more is heard of its calls.
      line.state = State::Idle;
      return;
    default: return;
  }
}

}  // namespace qv590::history
