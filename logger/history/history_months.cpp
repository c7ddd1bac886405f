/*
 * Names the month files, reads the month back out of a name, and decides which files are kept or
 * expired and which months may be written. Months are compared as single running numbers, so the
 * turn of a year needs no special case. ExpiredMonthFiles and KeptMonthFiles share the same sorted
 * list and the same limit, so for equal arguments a month file lands in exactly one of them.
 */
#include "logger/history/history_months.h"

#include <algorithm>
#include <cstdlib>

#include "base/decimal_text.h"
#include "logger/history/history_row.h"

namespace qv590::history {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// A month file among the names given, with its month.
struct MonthFile {
  // As MonthNumber counts it, not 1 to 12.
  int month;
  // Points into the names given to MonthFiles, which must outlive this entry.
  const std::string* name;
};

// For the C library's qsort: by month, then by name.
int CompareMonthFiles(const void* a, const void* b) {
  const MonthFile& x = *static_cast<const MonthFile*>(a);
  const MonthFile& y = *static_cast<const MonthFile*>(b);
  if (x.month != y.month) return x.month < y.month ? -1 : 1;
  return x.name->compare(*y.name);
}

// The month files among names, oldest first (by month, then by name; files of the same name are alike).
std::vector<MonthFile> MonthFiles(const std::vector<std::string>& names) {
  std::vector<MonthFile> files;
  for (const std::string& name : names)
    if (const std::optional<int> month = MonthOfFileName(name)) files.push_back({*month, &name});
  // An empty vector may have a null data(), so qsort is called only when there is something to
  // order.
  if (files.size() > 1) std::qsort(files.data(), files.size(), sizeof(MonthFile), CompareMonthFiles);
  return files;
}

}  // namespace

// December 2023 is 2023 * 12 + 11 = 24287, and January 2024 is 24288.
int MonthNumber(int year, int month) { return year * 12 + month - 1; }

int MonthNumber(const logger::LocalTime& time) { return MonthNumber(time.year, time.month); }

std::string MonthFileName(const logger::LocalTime& time) {
  std::string name;
  AppendDecimal(name, time.year, 4) += '-';
  AppendDecimal(name, time.month, 2) += ".csv";
  return name;
}

std::optional<int> MonthOfFileName(std::string_view name) {
  if (name.size() != 11 || name[4] != '-' || name[7] != '.') return std::nullopt;
  for (const std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u})
    if (!IsDigit(name[i])) return std::nullopt;
  if (Lower(name[8]) != 'c' || Lower(name[9]) != 's' || Lower(name[10]) != 'v') return std::nullopt;
  const int year = (name[0] - '0') * 1000 + (name[1] - '0') * 100 + (name[2] - '0') * 10 + (name[3] - '0');
  const int month = (name[5] - '0') * 10 + (name[6] - '0');
  // Year 0000 has the right form but is refused, as are months 00 and 13.
  if (year < 1 || month < 1 || month > 12) return std::nullopt;
  return MonthNumber(year, month);
}

std::vector<std::string> ExpiredMonthFiles(const std::vector<std::string>& names, const logger::LocalTime& now,
                                           int months) {
  // With months = 3 in January 2024 the limit is 24288 - 2 = 24286, November 2023. The clamp makes
  // zero or less count as 1, so the current month never expires.
  const int oldestKept = MonthNumber(now) - (std::clamp(months, 1, kMaxMonths) - 1);
  std::vector<std::string> expired;
  for (const MonthFile& file : MonthFiles(names))
    if (file.month < oldestKept) expired.push_back(*file.name);
  return expired;
}

std::vector<std::string> KeptMonthFiles(const std::vector<std::string>& names, const logger::LocalTime& now,
                                        int months) {
  const int oldestKept = MonthNumber(now) - (std::clamp(months, 1, kMaxMonths) - 1);
  std::vector<std::string> kept;
  // A month after today's (the clock was set back) is kept: it is nobody's to delete.
  for (const MonthFile& file : MonthFiles(names))
    if (file.month >= oldestKept) kept.push_back(*file.name);
  return kept;
}

bool IsMonthToWrite(const logger::LocalTime& time, const logger::LocalTime& now, int months) {
  const int month = MonthNumber(time), today = MonthNumber(now);
  // One month ahead of now is still accepted, two are not: in January 2024 a time in February
  // passes and one in March does not.
  return month >= today - (std::clamp(months, 1, kMaxMonths) - 1) && month <= today + 1;
}

std::int64_t SecondsToNextMonth(const logger::LocalTime& now) {
  const std::int64_t daysLeft = DaysInMonth(now.year, now.month) - now.day;
  const std::int64_t secondsLeftToday = 86400 - (now.hour * 3600 + now.minute * 60 + now.second);
  // On 31 January at 23:59:50 no days are left and 86400 - 86390 = 10 seconds remain. The lower
  // bound matters when second is 60 at the month's end, which would give 0.
  return std::max<std::int64_t>(1, daysLeft * 86400 + secondsLeftToday);
}

}  // namespace qv590::history
