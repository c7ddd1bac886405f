/*
 * Takes history rows through their CSV form and back. FormatHistoryRow writes a row with its line
 * end, ParseHistoryRow reads one line without it and returns nothing when a field is out of
 * bounds, and ReadMonthFile applies that to a whole file, handing on the good rows and counting
 * the rest. Most cases start from the one good row of Answered() and change a single thing, so a
 * failure points at that thing.
 */
#include "logger/history/history_row.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qv590::history {
namespace {

// The number begins with + and the name holds quotes, a comma and a letter outside ASCII, so the
// plain row already needs the apostrophe, the doubled quotes and UTF-8.
HistoryRow Answered() {
  HistoryRow row;
  row.time = {2026, 12, 15, 14, 30, 5};
  row.event = HistoryEvent::Answered;
  row.id = "front-desk-20261215143005-2-0";
  row.desk = "front-desk";
  row.line = 2;
  row.number = "+44 20 7946 0018";
  row.name = "Zoë \"Zed\" O'Neill, Ltd";
  return row;
}

// Compares field by field, so that a failure shows which one did not survive.
void ExpectSame(const HistoryRow& a, const HistoryRow& b) {
  EXPECT_EQ(TimeKey(a.time), TimeKey(b.time));
  EXPECT_EQ(a.event, b.event);
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.desk, b.desk);
  EXPECT_EQ(a.line, b.line);
  EXPECT_EQ(a.number, b.number);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.talkSeconds, b.talkSeconds);
  EXPECT_EQ(a.by, b.by);
  EXPECT_EQ(a.page, b.page);
}

TEST(HistoryRow, ReadsAsASpreadsheetRowAndComesBackWhole) {
  HistoryRow row = Answered();
  EXPECT_EQ(FormatHistoryRow(row),
            "\"2026-12-15\",\"14:30:05\",\"answered\",\"front-desk-20261215143005-2-0\",\"front-desk\",\"2\","
            "\"'+44 20 7946 0018\",\"Zoë \"\"Zed\"\" O'Neill, Ltd\",\"\",\"\",\"\"\r\n");
  // The names begin with =, - and @, which need the apostrophe guard, and with an apostrophe of
  // their own, which must not be lost when the guard is taken off. A talk time of 0 must come back
  // as 0 and not as -1, the value for none.
  const struct {
    HistoryEvent event;
    int talk;
    std::string by, page, name;
  } cases[] = {
      {HistoryEvent::Call, -1, "", "http://crm.example/?tel=%2B44&line=2", "=cmd|' /C calc'!A0"},
      {HistoryEvent::Ended, 0, "", "", ""},
      {HistoryEvent::Ended, kMaxTalkSeconds, "", "", "'quoted'"},
      {HistoryEvent::Missed, -1, "", "", "-minus"},
      {HistoryEvent::Done, -1, "back-office", "", "@at"},
  };
  for (const auto& c : cases) {
    // One row serves all the cases, so each of these fields is set every time and nothing is left
    // over from the case before.
    row.event = c.event, row.talkSeconds = c.talk, row.by = c.by, row.page = c.page, row.name = c.name;
    std::string line = FormatHistoryRow(row);
    ASSERT_EQ(line.substr(line.size() - 2), "\r\n");
    // The parser wants the line without its line end, which is cut off only after the check that
    // it is there.
    line.resize(line.size() - 2);
    const std::optional<HistoryRow> back = ParseHistoryRow(line);
    ASSERT_TRUE(back) << line;
    ExpectSame(*back, row);
  }
}

TEST(HistoryRow, ControlCharactersNeverBreakTheLine) {
  HistoryRow row = Answered();
  // CR, LF, tab and DEL each turn into one space, hence the two spaces after "two" in the row read
  // back. A raw LF would split the row in two when the file is read.
  row.name = "two\r\nlines\tand\x7f";
  const std::string line = FormatHistoryRow(row);
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  const std::optional<HistoryRow> back = ParseHistoryRow(line.substr(0, line.size() - 2));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, "two  lines and ");
}

TEST(HistoryRow, RowsOutsideTheBoundsAreNotOurs) {
  const std::string good = FormatHistoryRow(Answered());
  // A view into good, which has to stay alive and unchanged while the cases are built from it.
  const std::string_view line(good.data(), good.size() - 2);
  // The unchanged row has to read first; otherwise the cases that expect a refusal would prove
  // nothing.
  ASSERT_TRUE(ParseHistoryRow(line));
  const auto with = [](auto change) {
    HistoryRow row = Answered();
    change(row);
    const std::string text = FormatHistoryRow(row);
    return text.substr(0, text.size() - 2);
  };
  // Limits come in pairs, the last value that reads and the first that does not. The ids are 11
  // bytes of "front-desk-" plus 189 or 190 digits, so 200 or 201. Extra columns are ignored but a
  // missing one is refused, which lets a row with more columns still be read.
  const struct {
    const char* what;
    std::string line;
    bool read;
  } cases[] = {
      {"line 4", with([](HistoryRow& r) { r.line = 4; }), true},
      {"line 5", with([](HistoryRow& r) { r.line = 5; }), false},
      {"line 0", with([](HistoryRow& r) { r.line = 0; }), false},
      {"29 February of a leap year", with([](HistoryRow& r) { r.time = {2028, 2, 29, 0, 0, 0}; }), true},
      {"29 February of another year", with([](HistoryRow& r) { r.time = {2027, 2, 29, 0, 0, 0}; }), false},
      {"23:59:59", with([](HistoryRow& r) { r.time.hour = 23, r.time.minute = 59, r.time.second = 59; }), true},
      {"24:00:00", with([](HistoryRow& r) { r.time.hour = 24, r.time.minute = 0, r.time.second = 0; }), false},
      {"id of 200 bytes", with([](HistoryRow& r) { r.id = "front-desk-" + std::string(189, '9'); }), true},
      {"id of 201 bytes", with([](HistoryRow& r) { r.id = "front-desk-" + std::string(190, '9'); }), false},
      {"no id", with([](HistoryRow& r) { r.id.clear(); }), false},
      {"desk of 64 bytes", with([](HistoryRow& r) { r.desk = std::string(64, 'd'); }), true},
      {"desk of 65 bytes", with([](HistoryRow& r) { r.desk = std::string(65, 'd'); }), false},
      {"number of 127 bytes", with([](HistoryRow& r) { r.number = std::string(127, '5'); }), true},
      {"number of 128 bytes", with([](HistoryRow& r) { r.number = std::string(128, '5'); }), false},
      {"name of 256 bytes", with([](HistoryRow& r) { r.name = std::string(256, 'n'); }), true},
      {"name of 257 bytes", with([](HistoryRow& r) { r.name = std::string(257, 'n'); }), false},
      {"name not UTF-8", with([](HistoryRow& r) { r.name = "\xC3("; }), false},
      {"talk 86400", with([](HistoryRow& r) { r.event = HistoryEvent::Ended, r.talkSeconds = 86400; }), true},
      {"talk 86401", with([](HistoryRow& r) { r.event = HistoryEvent::Ended, r.talkSeconds = 86401; }), false},
      {"done without by", with([](HistoryRow& r) { r.event = HistoryEvent::Done; }), false},
      {"an unknown event", std::string(line).replace(line.find("answered"), 8, "rang"), false},
      {"a column short", std::string(line.substr(0, line.rfind(','))), false},
      {"a later version's column more", std::string(line) + ",\"more\"", true},
      {"cut inside a cell", std::string(line.substr(0, line.size() - 5)), false},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseHistoryRow(c.line).has_value(), c.read) << c.what;
}

TEST(HistoryRow, MonthFilesSkipTheHeaderAndCountWhatDoesNotRead) {
  const std::string row = FormatHistoryRow(Answered());
  // A last row without its line end is skipped even when its text is whole, since it can't be told
  // from a cut one. Blank lines are neither rows nor skipped, and the header is passed over only
  // at the start of the file: further down it counts as a skipped line.
  const struct {
    const char* what;
    std::string bytes;
    std::size_t rows, skipped;
    bool endsWithLineEnd;
  } cases[] = {
      {"new file", MonthFileStart(), 0, 0, true},
      {"two rows", MonthFileStart() + row + row, 2, 0, true},
      {"no byte order mark", std::string(kMonthFileHeader) + row, 1, 0, true},
      {"cut last row", MonthFileStart() + row + row.substr(0, 40), 1, 1, false},
      {"last row without its line end", MonthFileStart() + row + row.substr(0, row.size() - 2), 1, 1, false},
      {"a foreign line in the middle", MonthFileStart() + row + "hello,world\r\n" + row, 2, 1, true},
      {"a cut row followed by rows", MonthFileStart() + row.substr(0, 30) + "\r\n" + row, 1, 1, true},
      {"LF alone and blank lines", MonthFileStart() + row.substr(0, row.size() - 2) + "\n\r\n\n" + row, 2, 0, true},
      {"a header in the middle is not one", MonthFileStart() + row + std::string(kMonthFileHeader), 1, 1, true},
  };
  for (const auto& c : cases) {
    // Counts the calls of the callback, which must agree with the number of rows the reading
    // reports.
    std::size_t seen = 0;
    const MonthFileReading reading = ReadMonthFile(c.bytes, [&](const HistoryRow& got) {
      ++seen;
      EXPECT_EQ(got.id, "front-desk-20261215143005-2-0");
    });
    EXPECT_EQ(reading.rows, c.rows) << c.what;
    EXPECT_EQ(seen, c.rows) << c.what;
    EXPECT_EQ(reading.skipped, c.skipped) << c.what;
    EXPECT_EQ(reading.endsWithLineEnd, c.endsWithLineEnd) << c.what;
  }
}

}  // namespace
}  // namespace qv590::history
