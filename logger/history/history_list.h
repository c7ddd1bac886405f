#pragma once
// The model of the history window's virtual list, apart from the window: the calls that pass the search and
// the "Missed, not done" check box, newest first, as a vector of call indices. A list control asks for row r
// and gets CallAt(r) at once, so 100,000 calls show as fast as ten.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "logger/history/call_history.h"
#include "logger/history/call_search.h"

namespace qv590::history {

class HistoryList {
 public:
  explicit HistoryList(const CallHistory& calls);

  // query: UTF-8 as typed. Filters again at once.
  void SetFilter(std::string_view query, bool missedNotDone);
  std::size_t Count() const { return rows_.size(); }
  // Row 0 is the newest call. row < Count().
  std::uint32_t CallAt(std::size_t row) const { return rows_[rows_.size() - 1 - row]; }
  // The row that shows the call; Count() when none does.
  std::size_t RowOf(std::uint32_t call) const;
  // The calls shown, oldest first: what an export of the list writes.
  const std::vector<std::uint32_t>& OldestFirst() const { return rows_; }
  // The history folded a row: the list follows. A new call at the newest place costs one check, and so does,
  // with nothing filtered out, a call that kept its place; anything else filters again.
  void OnFolded(const CallHistory::Change& change);

 private:
  bool Passes(std::uint32_t index) const;
  void Filter();

  const CallHistory& calls_;
  CallSearch search_{""};
  bool missedNotDone_ = false;
  std::vector<std::uint32_t> rows_;  // oldest first
};

}  // namespace qv590::history
