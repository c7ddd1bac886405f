#pragma once
// A desk's last 50 calls of its own box, one slot each, as the other desks and the office board read them at
// once when they start: the slot of a call is its sequence number modulo 50, so a new call replaces the oldest.
// The sequence is the count of the desk's own calls the history holds, oldest first: after a restart each of the
// newest 50 keeps the slot it had (unless months were pruned between, when the slots are laid out afresh).
// And another desk's recent call folded into the history: only what the history does not know yet.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/function_ref.h"
#include "logger/history/call_history.h"

namespace qv590::history {

inline constexpr int kRecentSlotCount = 50;

class RecentCalls {
 public:
  RecentCalls();
  // The desk's own calls in the history as loaded at start.
  void Load(const CallHistory& calls, std::string_view desk);
  // The slot a folded change touched (a new call of the desk takes the next one), or nullopt.
  std::optional<int> OnFolded(const CallHistory& calls, std::string_view desk, const CallHistory::Change& change);
  // The history's call in a slot, or CallHistory::kNone.
  std::uint32_t CallIn(int slot) const { return slots_[static_cast<std::size_t>(slot)]; }
  std::uint64_t Sequence() const { return sequence_; }

 private:
  std::array<std::uint32_t, kRecentSlotCount> slots_;
  std::uint64_t sequence_ = 0;
};

// One of another desk's recent calls, as checked on arrival.
struct RecentCall {
  std::string id;
  std::string desk;
  int line = 0;
  std::string number;
  std::string name;
  LocalTime time{};
  CallOutcome outcome = CallOutcome::None;
  int talkSeconds = -1;
  std::string doneBy;
};

// The rows that bring the history up to what the recent call says, handed on in turn (the history should fold each
// before the next is made), each dated at the call's time: its call row
// when the history lacks it; answered (or ended with the talk time) or missed as the history allows; its done
// mark when it is missed and not done. None for a call of another desk or line than the history's, or an id not
// under its desk.
void RowsOfRecentCall(const CallHistory& calls, const RecentCall& recent, FunctionRef<void(const HistoryRow&)> onRow);

}  // namespace qv590::history
