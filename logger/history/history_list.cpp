#include "logger/history/history_list.h"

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
  Filter();
}

}  // namespace qv590::history
