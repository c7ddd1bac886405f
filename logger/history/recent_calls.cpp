/*
 * Places a desk's calls in a ring of slots and works out which rows of another desk's call the
 * history lacks. Load and OnFolded advance one shared sequence, so Load has to run first for the
 * slots to follow the history's time order. RowsOfRecentCall keeps no state and hands on one row
 * object, changed between the calls to onRow.
 */
#include "logger/history/recent_calls.h"

namespace qv590::history {

RecentCalls::RecentCalls() { slots_.fill(CallHistory::kNone); }

void RecentCalls::Load(const CallHistory& calls, std::string_view desk) {
  // The 51st call has sequence 50, and 50 % 50 = 0, so it replaces the first.
  for (const std::uint32_t index : calls.InTimeOrder())
    if (calls.Desk(calls.Call(index)) == desk) slots_[static_cast<std::size_t>(sequence_++ % kRecentSlotCount)] = index;
}

std::optional<int> RecentCalls::OnFolded(const CallHistory& calls, std::string_view desk,
                                         const CallHistory::Change& change) {
  if (change.call == CallHistory::kNone || change.foreign || !calls.Call(change.call).shown ||
      calls.Desk(calls.Call(change.call)) != desk)
    return std::nullopt;
  // A call that already has a slot keeps it: its later rows must not use up a second one.
  for (int slot = 0; slot < kRecentSlotCount; ++slot)
    if (slots_[static_cast<std::size_t>(slot)] == change.call) return slot;
  if (!change.added) return std::nullopt;  // an old call, out of the last 50
  const int slot = static_cast<int>(sequence_++ % kRecentSlotCount);
  slots_[static_cast<std::size_t>(slot)] = change.call;
  return slot;
}

void RowsOfRecentCall(const CallHistory& calls, const RecentCall& recent, FunctionRef<void(const HistoryRow&)> onRow) {
  // For desk "front" the id must begin with "front-", so "front2-..." yields no rows.
  if (recent.id.compare(0, recent.desk.size() + 1, recent.desk + "-") != 0) return;
  HistoryRow row;
  row.time = recent.time;
  row.id = recent.id;
  row.desk = recent.desk;
  row.line = recent.line;
  row.number = recent.number;
  row.name = recent.name;
  const std::optional<std::uint32_t> index = calls.Find(recent.id);
  const HistoryCall* call = index ? &calls.Call(*index) : nullptr;
  if (call != nullptr && (calls.Desk(*call) != recent.desk || call->line != recent.line)) return;
  if (call == nullptr || !call->hasCallRow) onRow(row);
  const CallOutcome known = call ? call->outcome : CallOutcome::None;
  if (recent.outcome == CallOutcome::Answered) {
    // A talk time of 95 against -1 in the history gives one ended row and no answered row; if the
    // history already has the answer and the 95, nothing is sent.
    const bool newTalk = recent.talkSeconds >= 0 && (call == nullptr || call->talkSeconds != recent.talkSeconds);
    if (newTalk || known != CallOutcome::Answered) {
      row.event = newTalk ? HistoryEvent::Ended : HistoryEvent::Answered;
      row.talkSeconds = newTalk ? recent.talkSeconds : -1;
      onRow(row);
      row.talkSeconds = -1;
    }
  } else if (recent.outcome == CallOutcome::Missed && known == CallOutcome::None) {
    row.event = HistoryEvent::Missed;
    onRow(row);
  }
  // An answer in the history outranks a missed report, so no done row follows it.
  const bool missed = recent.outcome == CallOutcome::Missed && known != CallOutcome::Answered;
  if (!recent.doneBy.empty() && missed && (call == nullptr || calls.DoneBy(*call).empty())) {
    row.event = HistoryEvent::Done;
    row.by = recent.doneBy;
    onRow(row);
  }
}

}  // namespace qv590::history
