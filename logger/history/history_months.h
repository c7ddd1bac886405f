#pragma once
// The month files' names and how long they are kept: months=N keeps the month of today and the N-1 before it;
// older ones go at start and at each change of month. A name that is not a month file's is never touched.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logger/core/logger_platform.h"
#include "logger/settings/history_settings.h"

namespace qv590::history {

// year * 12 + month - 1: consecutive months are consecutive numbers.
int MonthNumber(int year, int month);
int MonthNumber(const logger::LocalTime& time);
// "YYYY-MM.csv" of the time's month.
std::string MonthFileName(const logger::LocalTime& time);
// The month a name "YYYY-MM.csv" stands for (the extension in any case); nullopt for any other name.
std::optional<int> MonthOfFileName(std::string_view name);
// The month files among names older than the months kept at now, oldest first.
std::vector<std::string> ExpiredMonthFiles(const std::vector<std::string>& names, const logger::LocalTime& now,
                                           int months);
// The kept month files among names, oldest first.
std::vector<std::string> KeptMonthFiles(const std::vector<std::string>& names, const logger::LocalTime& now,
                                        int months);
// Seconds from now until the first second of the next month; at least 1.
std::int64_t SecondsToNextMonth(const logger::LocalTime& now);

}  // namespace qv590::history
