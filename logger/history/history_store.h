#pragma once
// The call history's month files and the calls folded from them: loaded at start (after the expired months
// are deleted), a row appended to its month's file as it happens, and the expired months deleted again at each
// change of month. Nothing else deletes or rewrites a month file: a row that does not read is skipped and counted.
#include <cstddef>
#include <string>
#include <vector>

#include "logger/history/call_history.h"
#include "logger/history/history_folder.h"

namespace qv590::history {

class HistoryStore {
 public:
  HistoryStore(HistoryFolder& folder, int months);

  // Deletes the expired month files, then folds every row of the kept ones, oldest month first.
  void Load(const logger::LocalTime& now);
  // Folds every row of the kept month files, oldest month first, deleting nothing: for a reader beside the
  // running program.
  void Read(const logger::LocalTime& now);
  // Appends the row to the file of its month and folds it in. A row that cannot be written is still folded:
  // the history of this run shows it.
  CallHistory::Change Record(const HistoryRow& row);
  // Folds a row without writing it (what a file of another desk's history holds, for example).
  CallHistory::Change Fold(const HistoryRow& row);
  // Deletes the month files that have expired by now.
  void Prune(const logger::LocalTime& now);

  const CallHistory& Calls() const { return calls_; }
  // Rows of the files that did not read (cut or not ours) and rows that did not belong (CallHistory::Fold).
  std::size_t Skipped() const { return skipped_; }
  std::size_t FailedWrites() const { return failedWrites_; }

 private:
  HistoryFolder& folder_;
  int months_;
  CallHistory calls_;
  std::size_t skipped_ = 0;
  std::size_t failedWrites_ = 0;
  std::vector<std::string> cutFiles_;  // files whose last line was cut: the next row starts a line of its own
};

}  // namespace qv590::history
