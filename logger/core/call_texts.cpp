/*
 * Formats one call's values into the texts that are stored, shown, opened or published. Each
 * function depends on its arguments alone, so the same call gives the same text every time.
 * CallerLogger builds the calldate once with AppendCallDate and passes it to both CallId and
 * CallAddress, which keeps the id and the address in step. Numbers are built up as narrow text and
 * widened at the end where a field or the shell needs it.
 */
#include "logger/core/call_texts.h"

#include "base/decimal_text.h"
#include "logger/core/percent_encoding.h"

namespace qv590::logger {
namespace {

// The texts below are ASCII only, so widening is a plain copy.
std::wstring WidenAscii(std::string_view text) { return std::wstring(text.begin(), text.end()); }

// Computed in a wider type: the sum of arbitrary clock readings must not overflow.
long long TimeSum(const LocalTime& time) { return static_cast<long long>(time.hour) + time.minute + time.second; }

}  // namespace

// "call-%02d-%02d-%02d-%04d%02lld(%d)SS.txt"
std::string CallLogFileName(int lineNumber, const LocalTime& time, int counter) {
  std::string name = "call-";
  AppendDecimal(name, lineNumber, 2) += '-';
  AppendDecimal(name, time.month, 2) += '-';
  AppendDecimal(name, time.day, 2) += '-';
  AppendDecimal(name, time.year, 4);
  AppendDecimal(name, TimeSum(time), 2) += '(';
  AppendDecimal(name, counter) += ")SS.txt";
  return name;
}

// "Line:%02d|call:"
std::string CallLogRecord(int lineNumber, std::string_view number) {
  std::string record = "Line:";
  AppendDecimal(record, lineNumber, 2) += "|call:";
  // The number's bytes go in unchanged, so the caller chooses the encoding; no line end follows.
  return record.append(number);
}

// "%02d-%02d-%04d %02d:%02d:%02d"
std::wstring CallDateTimeText(const LocalTime& time) {
  std::string text;
  AppendDecimal(text, time.month, 2) += '-';
  AppendDecimal(text, time.day, 2) += '-';
  AppendDecimal(text, time.year, 4) += ' ';
  AppendDecimal(text, time.hour, 2) += ':';
  AppendDecimal(text, time.minute, 2) += ':';
  AppendDecimal(text, time.second, 2);
  return WidenAscii(text);
}

// "%04d%02d%02d%02d%02d%02d"
std::string& AppendCallDate(std::string& text, const LocalTime& time) {
  AppendDecimal(text, time.year, 4);
  AppendDecimal(text, time.month, 2);
  AppendDecimal(text, time.day, 2);
  AppendDecimal(text, time.hour, 2);
  AppendDecimal(text, time.minute, 2);
  return AppendDecimal(text, time.second, 2);
}

// "&line=%d&calldate=%04d%02d%02d%02d%02d%02d" after the base and the encoded number
std::wstring CallAddress(std::wstring_view urlBase, std::string_view number, int lineNumber,
                         std::string_view calldate) {
  std::string query = "?tel=";
  // Encoding keeps a '&', '#' or '+' in the number from being read as part of the query's own
  // syntax.
  query += PercentEncode(number);
  AppendDecimal(query += "&line=", lineNumber);
  query.append("&calldate=").append(calldate);
  std::wstring address(urlBase);
  return address += WidenAscii(query);
}

std::wstring CallAddress(std::wstring_view urlBase, std::string_view number, int lineNumber, const LocalTime& time) {
  std::string calldate;
  // The returned reference is to the local string, which outlives the inner call; it converts to a
  // view and so selects the overload above.
  return CallAddress(urlBase, number, lineNumber, AppendCallDate(calldate, time));
}

// The line number as the window shows it: "%d".
std::wstring LineNumberText(int lineNumber) {
  std::string text;
  return WidenAscii(AppendDecimal(text, lineNumber));
}

std::string CallId(std::string_view desk, std::string_view calldate, int lineNumber, int counter) {
  std::string id(desk);
  AppendDecimal(id.append("-").append(calldate).append("-"), lineNumber);
  AppendDecimal(id += '-', counter);
  return id;
}

std::wstring CallNoticeTitle(int lineNumber) {
  std::string title = "Line ";
  return WidenAscii(AppendDecimal(title, lineNumber));
}

std::wstring CallNoticeText(std::wstring_view name, std::wstring_view number) {
  // Without this the notice would begin with an empty line.
  if (name.empty()) return std::wstring(number);
  return std::wstring(name).append(L"\n").append(number);
}

}  // namespace qv590::logger
