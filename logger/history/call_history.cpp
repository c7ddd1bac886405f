/*
 * Folds history rows into calls: Fold finds or creates the call a row's id names, updates it under
 * the outcome and done rules, and keeps its index in the time-ordered list. Calls, desks and texts
 * are only ever added, so the indexes and TextRefs passed between the methods stay good while the
 * vectors grow; references into calls_ do not. The helpers each change part of this shared state,
 * so the order of Fold's steps matters.
 */
#include "logger/history/call_history.h"

#include <algorithm>
#include <cstring>

#include "logger/history/call_search.h"

namespace qv590::history {
namespace {

std::size_t HashOf(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return static_cast<std::size_t>(hash ^ (hash >> 32));
}

}  // namespace

std::string_view OutcomeText(CallOutcome outcome) {
  switch (outcome) {
    case CallOutcome::Answered: return "answered";
    case CallOutcome::Missed: return "missed";
    case CallOutcome::None: break;
  }
  return {};
}

CallHistory::CallHistory() : slots_(1024, 0) {}
CallHistory::~CallHistory() = default;

std::string_view CallHistory::Text(TextRef ref) const {
  if (ref.length == 0) return {};
  // Offset 1,048,586 is byte 10 of chunk 1. Chunks neither move nor get freed before the history
  // does, so the view outlasts later additions.
  return {chunks_[ref.offset / kChunkBytes].get() + ref.offset % kChunkBytes, ref.length};
}

TextRef CallHistory::Store(std::string_view text) {
  if (text.empty()) return {};
  // A text is never split over two chunks; a tail too short for it stays unused. chunkUsed_ starts
  // at kChunkBytes, so the first text makes the first chunk.
  if (chunkUsed_ + text.size() > kChunkBytes) {
    chunks_.push_back(std::make_unique<char[]>(kChunkBytes));
    chunkUsed_ = 0;
  }
  const std::size_t offset = (chunks_.size() - 1) * kChunkBytes + chunkUsed_;
  std::memcpy(chunks_.back().get() + chunkUsed_, text.data(), text.size());
  chunkUsed_ += text.size();
  return {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(text.size())};
}

std::uint32_t CallHistory::DeskIndex(std::string_view desk) {
  // Few desks in one office: the latest one first.
  for (std::size_t i = desks_.size(); i-- > 0;)
    if (desks_[i] == desk) return static_cast<std::uint32_t>(i);
  desks_.emplace_back(desk);
  return static_cast<std::uint32_t>(desks_.size() - 1);
}

std::string_view CallHistory::DoneBy(const HistoryCall& call) const {
  // A done mark is kept whatever the outcome, as it may be folded before the missed row; it shows
  // from here once the call is missed.
  if (call.outcome != CallOutcome::Missed || call.doneBy == 0) return {};
  return desks_[call.doneBy - 1];
}

std::optional<std::uint32_t> CallHistory::Find(std::string_view id) const {
  // The mask works because the table size is a power of two, 1024 and its doublings; the probe
  // ends because Add keeps at least half the slots free.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = HashOf(id) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t entry = slots_[slot];
    if (entry == 0) return std::nullopt;
    if (Text(calls_[entry - 1].id) == id) return entry - 1;
  }
}

void CallHistory::Grow() {
  std::vector<std::uint32_t> slots(slots_.size() * 2, 0);
  const std::size_t mask = slots.size() - 1;
  for (std::uint32_t i = 0; i < calls_.size(); ++i) {
    std::size_t slot = HashOf(Text(calls_[i].id)) & mask;
    while (slots[slot] != 0) slot = (slot + 1) & mask;
    slots[slot] = i + 1;
  }
  slots_.swap(slots);
}

std::uint32_t CallHistory::Add(std::string_view id) {
  // The 513th call makes 1026 > 1024 and doubles the table before its slot is sought. The id must
  // not be present yet: Fold asks Find first.
  if ((calls_.size() + 1) * 2 > slots_.size()) Grow();
  const auto index = static_cast<std::uint32_t>(calls_.size());
  HistoryCall call;
  call.id = Store(id);
  calls_.push_back(call);
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = HashOf(id) & mask;
  while (slots_[slot] != 0) slot = (slot + 1) & mask;
  slots_[slot] = index + 1;
  return index;
}

void CallHistory::Place(std::uint32_t index) {
  // Ties in time go by index, so no two calls compare equal and Unplace can find the exact entry
  // by binary search.
  const auto before = [this](std::uint32_t a, std::uint32_t b) {
    return calls_[a].when != calls_[b].when ? calls_[a].when < calls_[b].when : a < b;
  };
  // Calls mostly come in time order: the end is the usual place.
  if (order_.empty() || before(order_.back(), index)) return order_.push_back(index);
  order_.insert(std::upper_bound(order_.begin(), order_.end(), index, before), index);
}

void CallHistory::Unplace(std::uint32_t index) {
  const auto before = [this](std::uint32_t a, std::uint32_t b) {
    return calls_[a].when != calls_[b].when ? calls_[a].when < calls_[b].when : a < b;
  };
  // Searches by the time the call was placed under, so this must run before when changes.
  const auto at = std::lower_bound(order_.begin(), order_.end(), index, before);
  if (at != order_.end() && *at == index) order_.erase(at);
}

void CallHistory::SetCallText(HistoryCall& call, const HistoryRow& row) {
  call.number = Store(row.number);
  scratch_.clear();
  AppendNumberDigits(scratch_, row.number);
  // Most numbers are their digits alone: one copy serves both.
  call.digits = scratch_ == row.number ? call.number : Store(scratch_);
  SetName(call, row.name);
}

void CallHistory::SetName(HistoryCall& call, std::string_view name) {
  call.name = Store(name);
  scratch_.clear();
  AppendFoldedCase(scratch_, name);
  call.foldedName = scratch_ == name ? call.name : Store(scratch_);
}

CallHistory::Change CallHistory::Fold(const HistoryRow& row) {
  Change change;
  const std::string_view id = row.id;
  // The length test comes first so that reading the character after the desk name stays inside the
  // id: desk "A" takes "A-1" but not "A".
  if (id.size() <= row.desk.size() || id.compare(0, row.desk.size(), row.desk) != 0 || id[row.desk.size()] != '-') {
    change.foreign = true;
    return change;
  }
  std::optional<std::uint32_t> found = Find(id);
  if (found) {
    const HistoryCall& call = calls_[*found];
    if (desks_[call.desk] != row.desk || call.line != row.line) {
      change.foreign = true;
      return change;
    }
  } else {
    found = Add(id);
    HistoryCall& call = calls_[*found];
    call.desk = DeskIndex(row.desk);
    call.line = static_cast<std::uint8_t>(row.line);
    call.when = TimeKey(row.time);
  }
  const std::uint32_t index = *found;
  // Taken only now: Add may have moved calls_, and an earlier reference would dangle.
  HistoryCall& call = calls_[index];
  const bool wasShown = call.shown;
  bool changed = false;
  switch (row.event) {
    case HistoryEvent::Call:
      if (call.hasCallRow) break;  // repeated: the first one stands
      // order_ is sorted by when, so a shown call is taken out under its old time and put back
      // under the new one.
      if (wasShown) Unplace(index);
      call.hasCallRow = true;
      call.when = TimeKey(row.time);
      SetCallText(call, row);
      call.page = Store(row.page);
      if (wasShown) Place(index);
      changed = true;
      break;
    case HistoryEvent::Answered:
    case HistoryEvent::Ended:
      if (row.event == HistoryEvent::Ended && row.talkSeconds >= 0 && row.talkSeconds != call.talkSeconds) {
        call.talkSeconds = row.talkSeconds;
        changed = true;
      }
      // A missed row loses to an answer in either order: this overwrites Missed, and the Missed
      // case acts only on None.
      if (call.outcome != CallOutcome::Answered) {
        call.outcome = CallOutcome::Answered;
        changed = true;
      }
      break;
    case HistoryEvent::Missed:
      if (call.outcome == CallOutcome::None) {
        call.outcome = CallOutcome::Missed;
        changed = true;
      }
      break;
    case HistoryEvent::Done:
      if (call.doneBy == 0) {
        call.doneBy = DeskIndex(row.by) + 1;
        changed = true;
      }
      break;
  }
  // Until the call row comes, the rows that came tell the number and the name.
  if (!call.hasCallRow && row.event != HistoryEvent::Done) {
    if (call.number.length == 0 && !row.number.empty()) {
      const TextRef page = call.page;
      SetCallText(call, row);
      call.page = page;
      changed = true;
    } else if (call.name.length == 0 && !row.name.empty()) {
      SetName(call, row.name);
      changed = true;
    }
  }
  // A call known only by a done mark stays out of order_; its first other row lists it, after when
  // and the texts are set.
  if (row.event != HistoryEvent::Done && !wasShown) {
    call.shown = true;
    Place(index);
    change.added = true;
    changed = true;
  }
  if (changed) change.call = index;
  return change;
}

std::size_t CallHistory::HeapBytes() const {
  std::size_t bytes = chunks_.size() * kChunkBytes + calls_.capacity() * sizeof(HistoryCall) +
                      slots_.capacity() * sizeof(std::uint32_t) + order_.capacity() * sizeof(std::uint32_t);
  for (const std::string& desk : desks_) bytes += sizeof(desk) + desk.capacity();
  return bytes;
}

}  // namespace qv590::history
