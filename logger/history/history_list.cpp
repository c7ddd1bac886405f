#include "logger/history/history_list.h"

#include <algorithm>

namespace qv590::history {

HistoryList::HistoryList(const CallHistory& calls) : calls_(calls) { Filter(); }

void HistoryList::SetFilter(std::string_view query, bool missedNotDone) {
  search_ = CallSearch(query);
  missedNotDone_ = missedNotDone;
  Filter();
}

bool HistoryList::Passes(std::uint32_t index) const {
  const HistoryCall& call = calls_.Call(index);
  if (missedNotDone_ && !calls_.IsMissedNotDone(call)) return false;
  return search_.Matches(calls_.Text(call.digits), calls_.Text(call.foldedName));
}

void HistoryList::Filter() {
  const std::vector<std::uint32_t>& order = calls_.InTimeOrder();
  if (!missedNotDone_ && search_.FindsAll()) {
    rows_ = order;
    return;
  }
  rows_.clear();
  for (const std::uint32_t index : order)
    if (Passes(index)) rows_.push_back(index);
}

std::size_t HistoryList::RowOf(std::uint32_t call) const {
  for (std::size_t i = rows_.size(); i-- > 0;)
    if (rows_[i] == call) return rows_.size() - 1 - i;
  return rows_.size();
}

void HistoryList::OnFolded(const CallHistory::Change& change) {
  if (change.call == CallHistory::kNone) return;
  const std::vector<std::uint32_t>& order = calls_.InTimeOrder();
  if (change.added && !order.empty() && order.back() == change.call) {
    if (Passes(change.call)) rows_.push_back(change.call);
    return;
  }
  // Nothing filtered out: the list is the time order as it was. A change that left the call in its place (an
  // outcome, a done mark) leaves the list as it is; a call that moved sits elsewhere in the list than in the order.
  if (!change.added && !missedNotDone_ && search_.FindsAll() && rows_.size() == order.size()) {
    const auto before = [this](std::uint32_t a, std::uint32_t b) {
      const std::uint64_t whenA = calls_.Call(a).when, whenB = calls_.Call(b).when;
      return whenA != whenB ? whenA < whenB : a < b;
    };
    const auto at = std::lower_bound(order.begin(), order.end(), change.call, before);
    if (at != order.end() && *at == change.call && rows_[static_cast<std::size_t>(at - order.begin())] == change.call)
      return;
  }
  Filter();
}

}  // namespace qv590::history
