#pragma once
// The texts made from one call: log file name, log record, the date/time field and the web address.
#include <string>
#include <string_view>

#include "logger/core/logger_platform.h"

namespace qv590::logger {

// "call-%02d-%02d-%02d-%04d%02d(%d)SS.txt": line number, month, day, year, hour+minute+second, counter (ASCII).
std::string CallLogFileName(int lineNumber, const LocalTime& time, int counter);

// "Line:%02d|call:%s", the whole content of a call's log file.
std::string CallLogRecord(int lineNumber, std::string_view number);

// "%02d-%02d-%04d %02d:%02d:%02d": month, day, year, hour, minute, second.
std::wstring CallDateTimeText(const LocalTime& time);

// "%d": the line number as the window shows it.
std::wstring LineNumberText(int lineNumber);

// "%04d%02d%02d%02d%02d%02d": year, month, day, hour, minute, second, appended; the calldate of the web
// address and of a call message.
std::string& AppendCallDate(std::string& text, const LocalTime& time);

// urlBase + "?tel=" + the percent-encoded number + "&line=%d&calldate=" + the calldate (AppendCallDate).
std::wstring CallAddress(std::wstring_view urlBase, std::string_view number, int lineNumber, std::string_view calldate);
// The same with the calldate made from the time.
std::wstring CallAddress(std::wstring_view urlBase, std::string_view number, int lineNumber, const LocalTime& time);

// "<desk>-<calldate>-<line>-<counter>": the id that names one call on every desk.
std::string CallId(std::string_view desk, std::string_view calldate, int lineNumber, int counter);

// "Line %d": the title of a call's notice.
std::wstring CallNoticeTitle(int lineNumber);
// The name and the number on a second line; the number alone when the name is not known.
std::wstring CallNoticeText(std::wstring_view name, std::wstring_view number);

}  // namespace qv590::logger
