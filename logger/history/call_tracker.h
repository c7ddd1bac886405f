#pragma once
// What becomes of each call of this desk's box, told as history rows, from the caller IDs and the events of
// its four lines: the call (its caller ID, or - with none - the ring that is answered or missed), answered (the
// line went off hook while it rang or after its caller ID), missed (code 170), ended (on hook after an answer,
// with the last talk time of code 187; a 187 after the hang-up ends it too).
#include <array>
#include <cstdint>
#include <string>

#include "logger/history/history_row.h"

namespace qv590::history {

class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void OnHistoryRow(const HistoryRow& row) = 0;
};

// A caller ID the logger has logged, with what the history keeps of it.
struct CallerIdArrival {
  int line = 0;        // 1-4
  std::string number;  // UTF-8
  std::string name;    // UTF-8; empty: not known
  LocalTime time{};    // the call's time
  std::string id;      // the call's id
  std::string page;    // the address its page opened at; empty for none
};

class CallTracker {
 public:
  explicit CallTracker(RowSink& sink) : sink_(sink) {}

  // This desk's name, for the rows and for the id of a call without caller ID.
  void SetDesk(std::string desk) { desk_ = std::move(desk); }
  void OnCallerId(const CallerIdArrival& call);
  // An event of line 1-4: code 8 with its line state, 170, 187 with its seconds, 255; now is the local time,
  // counter the logger's next call counter (the id of a call without caller ID takes it, as a logged one would).
  void OnLineEvent(int line, int code, std::int32_t data, const LocalTime& now, int counter);

 private:
  enum class State : std::uint8_t {
    Idle,      // no call
    Ringing,   // a ring came, no caller ID yet
    Offered,   // the call row is written; not answered yet
    Talking,   // answered
    HungUp,    // on hook after the answer, its talk time not heard yet
    Dialling,  // off hook without a ring: no call of the history
  };
  struct Line {
    State state = State::Idle;
    HistoryRow call;  // the call row, the model of its later rows
    int talkSeconds = -1;
  };

  void Emit(const Line& line, HistoryEvent event, const LocalTime& time, int talkSeconds = -1);
  void WriteUnknownCall(Line& line);
  void OnLineState(Line& line, std::int32_t state, const LocalTime& now);

  RowSink& sink_;
  std::string desk_;
  std::array<Line, 4> lines_{};
};

}  // namespace qv590::history
