#pragma once
// The calls of the history, folded from its rows: one call per id with its outcome, talk time and done mark,
// whatever order the rows come in, however often one comes, and whichever month file holds it. Data model
// only, no window: the window's list, the export and the command line read it alike. Texts sit in one arena,
// so that 100,000 calls take a few megabytes and are found by id at once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logger/history/history_row.h"

namespace qv590::history {

// Where a text of the history stands in its arena.
struct TextRef {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

// What became of a call: nothing yet (ringing, or no outcome was heard), answered, missed.
enum class CallOutcome : std::uint8_t { None, Answered, Missed };

// "answered", "missed" or empty.
std::string_view OutcomeText(CallOutcome outcome);

struct HistoryCall {
  std::uint64_t when = 0;  // TimeKey of the call (its call row; until one comes, its first row)
  TextRef id, number, name, page;
  TextRef digits, foldedName;  // for the search
  std::uint32_t desk = 0;      // into the desk names
  std::uint32_t doneBy = 0;    // into the desk names, plus one; 0: not marked
  std::int32_t talkSeconds = -1;
  std::uint8_t line = 0;
  CallOutcome outcome = CallOutcome::None;
  bool hasCallRow = false;
  bool shown = false;  // a row other than done has come: a done mark alone is no call
};

class CallHistory {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  CallHistory();
  ~CallHistory();
  CallHistory(const CallHistory&) = delete;
  CallHistory& operator=(const CallHistory&) = delete;

  // What folding a row did.
  struct Change {
    std::uint32_t call = kNone;  // the call it changed; kNone when nothing changed
    bool added = false;          // the call is new in the list
    bool foreign = false;        // the row does not belong: an id not of its desk, or a desk or line not the call's
  };
  // The rules: a row's id begins with its desk and "-", else it is foreign. A row of another desk or line than
  // the call's first row is foreign. The call row sets time, number, name and page (the first one only); an
  // outcome row before it gives the call its place until it comes. Answered outranks missed; ended gives the
  // talk time (the last one heard) and means answered. The first done mark wins, and shows only on a missed call.
  Change Fold(const HistoryRow& row);

  std::size_t Size() const { return calls_.size(); }
  const HistoryCall& Call(std::uint32_t index) const { return calls_[index]; }
  std::string_view Text(TextRef ref) const;
  std::string_view Desk(const HistoryCall& call) const { return desks_[call.desk]; }
  // The done mark of a missed call; empty when it has none or was not missed.
  std::string_view DoneBy(const HistoryCall& call) const;
  bool IsMissedNotDone(const HistoryCall& call) const {
    return call.outcome == CallOutcome::Missed && DoneBy(call).empty();
  }
  std::optional<std::uint32_t> Find(std::string_view id) const;
  // The shown calls, oldest first (by time, then as they came).
  const std::vector<std::uint32_t>& InTimeOrder() const { return order_; }
  // Bytes the history holds on the heap, roughly: for the figures.
  std::size_t HeapBytes() const;

 private:
  TextRef Store(std::string_view text);
  std::uint32_t DeskIndex(std::string_view desk);
  std::uint32_t Add(std::string_view id);
  void Place(std::uint32_t index);    // into order_
  void Unplace(std::uint32_t index);  // out of order_
  void SetCallText(HistoryCall& call, const HistoryRow& row);
  void SetName(HistoryCall& call, std::string_view name);
  void Grow();

  static constexpr std::size_t kChunkBytes = 1 << 20;
  std::vector<std::unique_ptr<char[]>> chunks_;
  std::size_t chunkUsed_ = kChunkBytes;  // of the last chunk
  std::vector<HistoryCall> calls_;
  std::vector<std::string> desks_;
  std::vector<std::uint32_t> slots_;  // an open-addressed table of ids: call index + 1, 0 for a free slot
  std::vector<std::uint32_t> order_;
  std::string scratch_;  // the search forms on their way into the arena
};

}  // namespace qv590::history
