#pragma once
// One row of a month file History\YYYY-MM.csv: something that happened to a call (it came, was answered, was
// missed, ended, was marked done), written as it happens and never rewritten; and the month file read back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/function_ref.h"
#include "logger/core/logger_platform.h"

namespace qv590::history {

using logger::LocalTime;

enum class HistoryEvent : std::uint8_t { Call, Answered, Missed, Ended, Done };

// The Event column's text: "call", "answered", "missed", "ended", "done".
std::string_view EventText(HistoryEvent event);

// Bounds of what a row holds; a row outside them is not one of ours.
inline constexpr std::size_t kMaxIdBytes = 200;
inline constexpr std::size_t kMaxDeskBytes = 64;
inline constexpr std::size_t kMaxNumberBytes = 127;
inline constexpr std::size_t kMaxNameBytes = 256;
inline constexpr std::size_t kMaxPageBytes = 2048;
inline constexpr int kMaxTalkSeconds = 86400;

struct HistoryRow {
  LocalTime time{};  // when it happened (local time)
  HistoryEvent event = HistoryEvent::Call;
  std::string id;        // the call's id, "<desk>-<calldate>-<line>-<counter>"
  std::string desk;      // the desk whose box the call rang on
  int line = 0;          // 1-4
  std::string number;    // UTF-8 as received; empty: no caller ID
  std::string name;      // UTF-8; empty: not known
  int talkSeconds = -1;  // ended: the talk time; else -1
  std::string by;        // done: the desk (or board) that marked it
  std::string page;      // call: the address its page opened at; empty for none
};

// The month file's first row, after the byte order mark.
inline constexpr std::string_view kMonthFileHeader =
    "Date,Time,Event,Id,Desk,Line,Number,Name,Talk seconds,By,Page\r\n";
// The byte order mark and the header: what a new month file starts with.
std::string MonthFileStart();

// The row as one CRLF-ended line, every cell quoted. Control characters in its texts become blanks, so that a
// row is always one line.
std::string FormatHistoryRow(const HistoryRow& row);
// One line (without its line end) back into a row; nullopt when it is not a row within the bounds above.
std::optional<HistoryRow> ParseHistoryRow(std::string_view line);

struct MonthFileReading {
  std::size_t rows = 0;         // handed on
  std::size_t skipped = 0;      // lines that are not rows, a cut last line among them
  bool endsWithLineEnd = true;  // false: the last line was cut; a row appended later must start a line of its own
};
// Every row of a month file's bytes in file order; the byte order mark and the header row are left out.
MonthFileReading ReadMonthFile(std::string_view bytes, FunctionRef<void(const HistoryRow&)> onRow);

// "YYYY-MM-DD" and "hh:mm:ss".
std::string DateText(const LocalTime& time);
std::string TimeText(const LocalTime& time);
// True for a date of the Gregorian calendar (years 1-9999) and a time of day.
bool IsRealTime(const LocalTime& time);
int DaysInMonth(int year, int month);
// YYYYMMDDhhmmss as one number, for ordering.
std::uint64_t TimeKey(const LocalTime& time);
LocalTime TimeOfKey(std::uint64_t key);

}  // namespace qv590::history
