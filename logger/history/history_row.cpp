/*
 * Writes and reads the rows of the month files. FormatHistoryRow turns a row into one line;
 * ReadMonthFile cuts a file's bytes into lines, splits each into cells and hands a row to onRow
 * once every field has passed its check. Both directions keep to the order of Column and the
 * RoundTrip cell form, so a change to one needs its match in the other. A line that fails is
 * counted and passed over, and reading goes on with the next.
 */
#include "logger/history/history_row.h"

#include <vector>

#include "base/decimal_text.h"
#include "base/printable_text.h"
#include "base/utf8.h"
#include "logger/history/csv_cells.h"

namespace qv590::history {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// EventText indexes this by the value of HistoryEvent and ParseEvent casts the index back, so the
// order must be that of the enum.
constexpr std::string_view kEventTexts[] = {"call", "answered", "missed", "ended", "done"};
// The order in which FormatHistoryRow writes the cells. kColumns comes last and so is their count,
// 11.
enum Column : std::size_t { kDate, kTime, kEvent, kId, kDesk, kLine, kNumber, kName, kTalk, kBy, kPage, kColumns };

// Control characters become blanks: a row stays one line, and a field stays printable.
void AppendCell(std::string& out, std::string_view text) {
  // ReadMonthFile cuts at every line feed, even one inside quotes, so a line feed left in a cell
  // would break the row in two. Text without control characters needs no copy.
  if (FirstControlCharacter(text) == std::string_view::npos) return AppendCsvCell(out, text, CellForm::RoundTrip);
  std::string clean(text);
  for (char& c : clean)
    if (IsControlCharacter(static_cast<unsigned char>(c))) c = ' ';
  AppendCsvCell(out, clean, CellForm::RoundTrip);
}

// A number of exactly count digits at text[at...].
std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t count) {
  // Callers ask for at most five digits, so the int cannot overflow.
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Checks the form only, so 2024-13-40 passes here; IsRealTime refuses it once the time of day is
// filled in too.
bool ParseDate(std::string_view text, LocalTime& time) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  const auto year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
  if (!year || !month || !day) return false;
  time.year = *year, time.month = *month, time.day = *day;
  return true;
}

bool ParseTime(std::string_view text, LocalTime& time) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
  const auto hour = Digits(text, 0, 2), minute = Digits(text, 3, 2), second = Digits(text, 6, 2);
  if (!hour || !minute || !second) return false;
  time.hour = *hour, time.minute = *minute, time.second = *second;
  return true;
}

bool IsText(std::string_view text, std::size_t minBytes, std::size_t maxBytes) {
  // The limits count bytes of UTF-8, not characters.
  return text.size() >= minBytes && text.size() <= maxBytes && IsPrintableText(text) && IsValidUtf8(text);
}

std::optional<HistoryEvent> ParseEvent(std::string_view text) {
  for (std::size_t i = 0; i < std::size(kEventTexts); ++i)
    if (text == kEventTexts[i]) return static_cast<HistoryEvent>(i);
  return std::nullopt;
}

void AppendTwo(std::string& text, int value) { AppendDecimal(text, value, 2); }

}  // namespace

std::string_view EventText(HistoryEvent event) { return kEventTexts[static_cast<std::size_t>(event)]; }

std::string MonthFileStart() { return std::string(kByteOrderMark) + std::string(kMonthFileHeader); }

std::string DateText(const LocalTime& time) {
  std::string text;
  AppendDecimal(text, time.year, 4) += '-';
  AppendTwo(text, time.month);
  text += '-';
  AppendTwo(text, time.day);
  return text;
}

std::string TimeText(const LocalTime& time) {
  std::string text;
  AppendTwo(text, time.hour);
  text += ':';
  AppendTwo(text, time.minute);
  text += ':';
  AppendTwo(text, time.second);
  return text;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Keeps the index below in range, and with 0 days no day of such a month is real.
  if (month < 1 || month > 12) return 0;
  // February has 29 days in 2024 and 2000, but 28 in 1900.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool IsRealTime(const LocalTime& time) {
  return time.year >= 1 && time.year <= 9999 && time.month >= 1 && time.month <= 12 && time.day >= 1 &&
         time.day <= DaysInMonth(time.year, time.month) && time.hour >= 0 && time.hour <= 23 && time.minute >= 0 &&
         time.minute <= 59 && time.second >= 0 && time.second <= 59;
}

std::uint64_t TimeKey(const LocalTime& time) {
  // Each field after the year takes two decimal digits, so keys compare as the times do:
  // 2024-03-05 14:30:07 gives 20240305143007. A field above 99 would carry into the one before it.
  return ((((static_cast<std::uint64_t>(time.year) * 100 + static_cast<std::uint64_t>(time.month)) * 100 +
            static_cast<std::uint64_t>(time.day)) *
               100 +
           static_cast<std::uint64_t>(time.hour)) *
              100 +
          static_cast<std::uint64_t>(time.minute)) *
             100 +
         static_cast<std::uint64_t>(time.second);
}

LocalTime TimeOfKey(std::uint64_t key) {
  LocalTime time{};
  // Takes the fields off from the right, two digits at a time, so the order must be the reverse of
  // TimeKey's.
  time.second = static_cast<int>(key % 100), key /= 100;
  time.minute = static_cast<int>(key % 100), key /= 100;
  time.hour = static_cast<int>(key % 100), key /= 100;
  time.day = static_cast<int>(key % 100), key /= 100;
  time.month = static_cast<int>(key % 100), key /= 100;
  time.year = static_cast<int>(key);
  return time;
}

std::string FormatHistoryRow(const HistoryRow& row) {
  std::string line;
  // This only saves reallocations; a longer line still grows the string.
  line.reserve(96 + row.id.size() + row.number.size() + row.name.size() + row.page.size());
  AppendCell(line, DateText(row.time));
  line += ',';
  AppendCell(line, TimeText(row.time));
  line += ',';
  AppendCell(line, EventText(row.event));
  line += ',';
  AppendCell(line, row.id);
  line += ',';
  AppendCell(line, row.desk);
  line += ',';
  std::string number;
  AppendDecimal(number, row.line);
  AppendCell(line, number);
  line += ',';
  AppendCell(line, row.number);
  line += ',';
  AppendCell(line, row.name);
  line += ',';
  std::string talk;
  // An unknown talk time becomes an empty cell, which RowOfCells reads back as -1.
  if (row.talkSeconds >= 0) AppendDecimal(talk, row.talkSeconds);
  AppendCell(line, talk);
  line += ',';
  AppendCell(line, row.by);
  line += ',';
  AppendCell(line, row.page);
  // The line end comes last, so a row cut short in writing lacks it and ReadMonthFile can tell.
  line += "\r\n";
  return line;
}

namespace {

// Fills row (its texts' buffers reused) from the cells; false when they are not a row.
bool RowOfCells(const std::vector<std::string>& cells, HistoryRow& row) {
  // Later versions may add columns at the end: they are left alone.
  if (cells.size() < kColumns) return false;
  // Both halves of row.time must be parsed before IsRealTime looks at it, since until then it may
  // hold values of the line before.
  if (!ParseDate(ReadBackCell(cells[kDate]), row.time) || !ParseTime(ReadBackCell(cells[kTime]), row.time) ||
      !IsRealTime(row.time))
    return false;
  const std::optional<HistoryEvent> event = ParseEvent(ReadBackCell(cells[kEvent]));
  if (!event) return false;
  row.event = *event;
  // These views look into cells, which must stay unchanged until the texts are assigned at the
  // end.
  const std::string_view id = ReadBackCell(cells[kId]), desk = ReadBackCell(cells[kDesk]),
                         number = ReadBackCell(cells[kNumber]), name = ReadBackCell(cells[kName]),
                         by = ReadBackCell(cells[kBy]), page = ReadBackCell(cells[kPage]),
                         line = ReadBackCell(cells[kLine]), talk = ReadBackCell(cells[kTalk]);
  // The id and the desk may not be empty. The by cell must be filled in a done row and may be
  // empty in others.
  if (!IsText(id, 1, kMaxIdBytes) || !IsText(desk, 1, kMaxDeskBytes) || !IsText(number, 0, kMaxNumberBytes) ||
      !IsText(name, 0, kMaxNameBytes) || !IsText(by, row.event == HistoryEvent::Done ? 1 : 0, kMaxDeskBytes) ||
      !IsText(page, 0, kMaxPageBytes))
    return false;
  if (line.size() != 1 || line[0] < '1' || line[0] > '4') return false;
  row.line = line[0] - '0';
  // row serves line after line, so without this an empty cell would keep the talk time of an
  // earlier row.
  row.talkSeconds = -1;
  if (!talk.empty()) {
    if (talk.size() > 5) return false;
    const std::optional<int> seconds = Digits(talk, 0, talk.size());
    if (!seconds || *seconds > kMaxTalkSeconds) return false;
    row.talkSeconds = *seconds;
  }
  // The texts are assigned only when all checks have passed, but a refused line may already have
  // changed the time, event, line and talk time. A caller must not use row after false.
  row.id.assign(id), row.desk.assign(desk), row.number.assign(number), row.name.assign(name), row.by.assign(by),
      row.page.assign(page);
  return true;
}

}  // namespace

std::optional<HistoryRow> ParseHistoryRow(std::string_view line) {
  std::vector<std::string> cells;
  HistoryRow row;
  // The line is expected without its line end.
  if (!SplitCsvLine(line, cells) || !RowOfCells(cells, row)) return std::nullopt;
  return row;
}

MonthFileReading ReadMonthFile(std::string_view bytes, FunctionRef<void(const HistoryRow&)> onRow) {
  MonthFileReading reading;
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
  std::vector<std::string> cells;
  HistoryRow row;  // one for every line: its texts' buffers serve them all
  bool first = true;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    const bool whole = end != std::string_view::npos;
    // For a last line without a line feed, end is npos and end + 1 would wrap to 0; nothing would
    // be removed and the loop would never finish.
    bytes.remove_prefix(whole ? end + 1 : bytes.size());
    // An empty file never gets here, so it leaves endsWithLineEnd at its initial value.
    if (!whole) reading.endsWithLineEnd = false;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    // The header of this version or of a later one, which may have more columns.
    const bool header = first && line.substr(0, 16) == kMonthFileHeader.substr(0, 16);
    // Cleared only after empty lines have been passed over, so the header may follow them. Any
    // later line that looks like a header is parsed as a row.
    first = false;
    if (header) continue;
    // A last line without its line end was cut short while it was written, whatever it now looks like.
    if (!whole || !SplitCsvLine(line, cells) || !RowOfCells(cells, row)) {
      ++reading.skipped;
      continue;
    }
    ++reading.rows;
    // The next line overwrites row, so onRow must copy whatever it wants to keep.
    onRow(row);
  }
  return reading;
}

}  // namespace qv590::history
