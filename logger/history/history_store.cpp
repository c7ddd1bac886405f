/*
 * Keeps the calls in memory in step with the month files on disk. Rows read back and rows recorded
 * now end in the same fold, so both build one history. Read notes each file whose last line was
 * cut, and Record consults that list before it appends to the file.
 */
#include "logger/history/history_store.h"

#include <algorithm>

#include "logger/history/history_months.h"

namespace qv590::history {

HistoryStore::HistoryStore(HistoryFolder& folder, int months)
    : folder_(folder), months_(std::clamp(months, 1, kMaxMonths)) {}

void HistoryStore::Load(const logger::LocalTime& now) {
  Prune(now);
  Read(now);
}

void HistoryStore::Read(const logger::LocalTime& now) {
  const std::vector<std::string> names = folder_.List();
  for (const std::string& name : KeptMonthFiles(names, now, months_)) {
    const std::optional<std::string> bytes = folder_.Read(name);
    if (!bytes) continue;
    const MonthFileReading reading = ReadMonthFile(*bytes, [this](const HistoryRow& row) {
      if (calls_.Fold(row).foreign) ++skipped_;
    });
    skipped_ += reading.skipped;
    // Listed once even when Read runs again, because Record erases a single entry.
    if (!reading.endsWithLineEnd && std::find(cutFiles_.begin(), cutFiles_.end(), name) == cutFiles_.end())
      cutFiles_.push_back(name);
  }
}

CallHistory::Change HistoryStore::Record(const HistoryRow& row) {
  const std::string name = MonthFileName(row.time);
  std::string line = FormatHistoryRow(row);
  const auto cut = std::find(cutFiles_.begin(), cutFiles_.end(), name);
  // The CRLF ends the cut fragment so the new row is not glued to it. The name stays listed until
  // an append succeeds.
  if (cut != cutFiles_.end()) line.insert(0, "\r\n");
  if (folder_.Append(name, MonthFileStart(), line)) {
    if (cut != cutFiles_.end()) cutFiles_.erase(cut);
  } else {
    ++failedWrites_;
  }
  return calls_.Fold(row);
}

CallHistory::Change HistoryStore::Fold(const HistoryRow& row) { return calls_.Fold(row); }

void HistoryStore::Prune(const logger::LocalTime& now) {
  for (const std::string& name : ExpiredMonthFiles(folder_.List(), now, months_)) folder_.Delete(name);
}

}  // namespace qv590::history
