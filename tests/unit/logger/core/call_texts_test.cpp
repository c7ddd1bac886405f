/*
 * Checks the texts made from one call: the log file name, the log record, the shown date and time,
 * the line number and the address to open, together with the percent-encoding that the address
 * uses. Fixed cases pin the exact wording, and a second pass compares the number formatting with
 * snprintf over extreme values. The functions depend on their arguments alone, so no clock, file
 * or device takes part.
 */
#include "logger/core/call_texts.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "logger/core/percent_encoding.h"

namespace qv590::logger {
namespace {

// Hour, minute and second add up to 14 + 7 + 9 = 30, which is the number right after the year in
// the expected file names.
constexpr LocalTime kExampleTime{2017, 3, 5, 14, 7, 9};

// The name holds line, month, day, year, the sum of hour, minute and second, and the counter in
// brackets; the SS after the brackets is fixed text. Different times can share a sum, as 10:20:30
// and 20:30:10 both give 60, so only the counter tells such calls apart.
TEST(CallLogFileName, FollowsTheNameFormat) {
  struct Case {
    int lineNumber;
    LocalTime time;
    int counter;
    const char* expected;
  };
  // Widths are minimums, not limits: year 99 is padded to 0099, while 12345 is written in full and
  // followed by its sum 06, giving 1234506.
  const Case cases[] = {
      {1, kExampleTime, 0, "call-01-03-05-201730(0)SS.txt"},
      {1, kExampleTime, 1, "call-01-03-05-201730(1)SS.txt"},  // same second, next call
      {1, {2017, 3, 5, 10, 20, 30}, 0, "call-01-03-05-201760(0)SS.txt"},
      {1, {2017, 3, 5, 20, 30, 10}, 0, "call-01-03-05-201760(0)SS.txt"},  // a different time, the same sum
      {4, {2017, 12, 31, 0, 0, 0}, 7, "call-04-12-31-201700(7)SS.txt"},
      {2, {2017, 1, 1, 23, 59, 59}, 12, "call-02-01-01-2017141(12)SS.txt"},
      {3, {99, 1, 1, 0, 0, 5}, 0, "call-03-01-01-009905(0)SS.txt"},
      {100, {12345, 123, 456, 1, 2, 3}, 10000, "call-100-123-456-1234506(10000)SS.txt"},  // wide values in full
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CallLogFileName(c.lineNumber, c.time, c.counter), c.expected) << c.expected;
  }
}

// The number's bytes go into the record unchanged, without encoding or conversion, even those that
// are not ASCII.
TEST(CallLogRecord, IsTheLineAndTheNumberAsReceived) {
  struct Case {
    int lineNumber;
    std::string number;
    std::string expected;
  };
  const Case cases[] = {
      {1, "555", "Line:01|call:555"},
      {4, "+44 20 7946&x=#", "Line:04|call:+44 20 7946&x=#"},
      {12, "\xE9\xFF", "Line:12|call:\xE9\xFF"},
      {100, "1", "Line:100|call:1"},
  };
  for (const Case& c : cases) EXPECT_EQ(CallLogRecord(c.lineNumber, c.number), c.expected);
}

TEST(CallDateTimeText, IsMonthDayYearAndClockTime) {
  struct Case {
    LocalTime time;
    const wchar_t* expected;
  };
  // Values out of calendar range, such as month 123 or second 61, are written as they are and
  // neither rejected nor corrected.
  const Case cases[] = {
      {kExampleTime, L"03-05-2017 14:07:09"},
      {{99, 1, 2, 0, 0, 0}, L"01-02-0099 00:00:00"},
      {{12345, 123, 31, 100, 60, 61}, L"123-31-12345 100:60:61"},
  };
  for (const Case& c : cases) EXPECT_EQ(CallDateTimeText(c.time), c.expected);
}

TEST(CallAddress, CarriesTheEncodedNumberTheLineAndTheTime) {
  struct Case {
    const wchar_t* urlBase;
    std::string number;
    int lineNumber;
    LocalTime time;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"http://crm.example/in", "555", 1, kExampleTime,
       L"http://crm.example/in?tel=555&line=1&calldate=20170305140709"},
      {L"", "555", 1, kExampleTime, L"?tel=555&line=1&calldate=20170305140709"},
      {L"http://x/",
       "0123456789",
       4,
       {2020, 12, 31, 23, 59, 59},
       L"http://x/?tel=0123456789&line=4&calldate=20201231235959"},
      // What the network sends cannot add parameters, cut the address or turn into blanks.
      {L"http://x/", "+441234", 1, kExampleTime, L"http://x/?tel=%2B441234&line=1&calldate=20170305140709"},
      {L"http://x/", "1&line=9#f", 1, kExampleTime, L"http://x/?tel=1%26line%3D9%23f&line=1&calldate=20170305140709"},
      {L"http://x/", "12 34\"'", 1, kExampleTime, L"http://x/?tel=12%2034%22%27&line=1&calldate=20170305140709"},
      {L"http://x/", "\xE9\x80%", 1, kExampleTime, L"http://x/?tel=%E9%80%25&line=1&calldate=20170305140709"},
      // The user's own base address is used as typed.
      {L"http://x/a b?k=v&", "5", 2, kExampleTime, L"http://x/a b?k=v&?tel=5&line=2&calldate=20170305140709"},
      {L"u", "5", 100, {12345, 123, 45, 6, 7, 8}, L"u?tel=5&line=100&calldate=1234512345060708"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CallAddress(c.urlBase, c.number, c.lineNumber, c.time), c.expected) << c.expected;
  }
}

// Formats with snprintf and widens each char, which is enough because the texts are plain ASCII.
// The longest one here, an address with seven numbers of eleven characters, takes 100 characters,
// so 256 hold it whole.
std::wstring Printed(const char* format, auto... values) {
  char buffer[256];
  const int length = std::snprintf(buffer, sizeof buffer, format, values...);
  return std::wstring(buffer, buffer + length);
}

// Every number in the texts reads as printf writes it, signs and extreme values included.
TEST(CallTexts, WriteNumbersAsPrintfDoes) {
  const int values[] = {INT_MIN, INT_MIN + 1, -12345, -100, -10, -9, -1, 0, 1, 9, 10, 99, 100, 9999, 10000, INT_MAX};
  // The same value goes into every field. For 9 the file name is call-09-09-09-000927(9)SS.txt:
  // year 0009, then the sum 27.
  for (const int v : values) {
    const LocalTime time{v, v, v, v, v, v};
    // The sum needs the wider type: three times INT_MAX is 6442450941, which does not fit in an
    // int.
    const long long sum = 3LL * v;
    const std::wstring name = Printed("call-%02d-%02d-%02d-%04d%02lld(%d)SS.txt", v, v, v, v, sum, v);
    EXPECT_EQ(CallLogFileName(v, time, v), std::string(name.begin(), name.end()));
    EXPECT_EQ(CallDateTimeText(time), Printed("%02d-%02d-%04d %02d:%02d:%02d", v, v, v, v, v, v));
    EXPECT_EQ(CallAddress(L"u", "5", v, time),
              Printed("u?tel=5&line=%d&calldate=%04d%02d%02d%02d%02d%02d", v, v, v, v, v, v, v));
    const std::wstring record = Printed("Line:%02d|call:5", v);
    EXPECT_EQ(CallLogRecord(v, "5"), std::string(record.begin(), record.end()));
    EXPECT_EQ(LineNumberText(v), Printed("%d", v));
  }
}

int HexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;  // lower case or anything else is wrong
}

TEST(PercentEncode, KeepsOnlyUnreservedBytesAndEncodesEveryOtherInUpperCase) {
  const std::string unreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
  // Runs through all 256 byte values. Byte 0 also takes the encoding branch, because find does not
  // look at the terminator of unreserved.
  for (int value = 0; value < 256; ++value) {
    const char byte = static_cast<char>(value);
    const std::string encoded = PercentEncode(std::string(1, byte));
    if (unreserved.find(byte) != std::string::npos) {
      EXPECT_EQ(encoded, std::string(1, byte)) << value;
    } else {
      // Has to be an ASSERT, since the next checks index the three characters.
      ASSERT_EQ(encoded.size(), 3u) << value;
      EXPECT_EQ(encoded[0], '%');
      EXPECT_EQ(HexValue(encoded[1]) * 16 + HexValue(encoded[2]), value) << encoded;
    }
  }
}

TEST(PercentEncode, EncodesEachByteOfALongerText) {
  EXPECT_EQ(PercentEncode(""), "");
  // The explicit length keeps the zero byte and the b after it; without it the string would end at
  // a.
  EXPECT_EQ(PercentEncode(std::string("a\0b", 3)), "a%00b");
  EXPECT_EQ(PercentEncode("+1 (555) 010-9999"), "%2B1%20%28555%29%20010-9999");
}

}  // namespace
}  // namespace qv590::logger
