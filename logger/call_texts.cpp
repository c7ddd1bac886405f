#include "call_texts.h"

#include <algorithm>
#include <cstdio>

#include "percent_encoding.h"

namespace qv590 {
namespace {

// The formats below produce ASCII only, so widening is a plain copy.
std::wstring WidenAscii(std::string_view text) { return std::wstring(text.begin(), text.end()); }

// printf formatting of integers only; 160 characters hold any such format's output here.
template <typename... Values>
std::string FormatNumbers(const char* format, Values... values) {
  char buffer[160];
  const int length = std::snprintf(buffer, sizeof buffer, format, values...);
  if (length < 0) return {};
  return std::string(buffer, std::min(static_cast<std::size_t>(length), sizeof buffer - 1));
}

// Computed in a wider type: the sum of arbitrary clock readings must not overflow.
long long TimeSum(const LocalTime& time) {
  return static_cast<long long>(time.hour) + time.minute + time.second;
}

}  // namespace

std::wstring CallLogFileName(int lineNumber, const LocalTime& time, int counter) {
  return WidenAscii(FormatNumbers("call-%02d-%02d-%02d-%04d%02lld(%d)SS.txt", lineNumber, time.month, time.day,
                                  time.year, TimeSum(time), counter));
}

std::string CallLogRecord(int lineNumber, std::string_view number) {
  return FormatNumbers("Line:%02d|call:", lineNumber).append(number);
}

std::wstring CallDateTimeText(const LocalTime& time) {
  return WidenAscii(FormatNumbers("%02d-%02d-%04d %02d:%02d:%02d", time.month, time.day, time.year, time.hour,
                                  time.minute, time.second));
}

std::wstring CallAddress(std::wstring_view urlBase, std::string_view number, int lineNumber,
                         const LocalTime& time) {
  std::wstring address(urlBase);
  address += L"?tel=";
  address += WidenAscii(PercentEncode(number));
  address += WidenAscii(FormatNumbers("&line=%d&calldate=%04d%02d%02d%02d%02d%02d", lineNumber, time.year,
                                      time.month, time.day, time.hour, time.minute, time.second));
  return address;
}

}  // namespace qv590
