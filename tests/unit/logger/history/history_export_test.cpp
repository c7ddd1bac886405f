/*
 * Folds hand-made rows into a CallHistory, lets SelectCalls pick calls by an ExportFilter, and
 * compares the CSV text that ExportCsv makes of them byte for byte. Days in the filter are
 * yyyymmdd numbers and both ends count, so 0 and 99991231 leave the range open. The last test
 * covers the way in from the command line: argument lists pass through ParseStartArguments, whose
 * request carries the file and the same kind of filter.
 */
#include "logger/history/history_export.h"

#include <gtest/gtest.h>

#include "tests/unit/logger/history/history_fixtures.h"

namespace qv590::history {
namespace {

using E = HistoryEvent;

TEST(HistoryExport, WritesOneRowPerCallOldestFirstWithFormulasKeptText) {
  CallHistory history;
  // A spreadsheet would take the leading = for a formula, so an apostrophe goes before it in the
  // cell. The quotes inside the name come out doubled.
  history.Fold(CallRow("front-2", "=1+2", "Bob, \"the\" builder", 20));
  history.Fold(Row(E::Missed, "front-2", 30));
  history.Fold(DoneRow("front-2", "back", 40));
  // Folded after front-2 but timed at second 5 against 20, so it comes first in the export: the
  // order follows the time of the call, not the order of folding.
  history.Fold(CallRow("front-1", "+44 20 7946 0018", "@Ann", 5));
  history.Fold(Row(E::Answered, "front-1", 6));
  history.Fold(EndedRow("front-1", 75, 50));
  // Without number, name and outcome these cells stay empty, with no quotes around nothing.
  history.Fold(CallRow("front-3", "", "", 59));
  EXPECT_EQ(ExportCsv(history, SelectCalls(history, {})),
            "\xEF\xBB\xBF"
            "Date,Time,Desk,Line,Number,Name,Outcome,Talk seconds,Done by\r\n"
            "2026-12-15,14:30:05,front,2,\"'+44 20 7946 0018\",\"'@Ann\",answered,75,\r\n"
            "2026-12-15,14:30:20,front,2,\"'=1+2\",\"Bob, \"\"the\"\" builder\",missed,,back\r\n"
            "2026-12-15,14:30:59,front,2,,,,,\r\n");
  // Here {} is an empty selection, not an open filter, so only the byte order mark and the header
  // are written.
  EXPECT_EQ(ExportCsv(history, {}), "\xEF\xBB\xBF" + std::string(kExportHeader));
}

TEST(HistoryExport, FiltersByDayAndMissedNotDone) {
  CallHistory history;
  // Takes the row by value and changes only the day, so the calls all stay in December 2026.
  const auto on = [](HistoryRow row, int day) {
    row.time.day = day;
    return row;
  };
  history.Fold(on(CallRow("front-1", "1"), 1));
  history.Fold(on(Row(E::Missed, "front-1"), 1));
  history.Fold(on(CallRow("front-2", "2"), 2));
  history.Fold(on(Row(E::Missed, "front-2"), 2));
  // The done mark takes call 2 out of the missedNotDone selection, although it was missed.
  history.Fold(on(DoneRow("front-2", "back"), 2));
  history.Fold(on(CallRow("front-3", "3"), 3));
  history.Fold(on(CallRow("front-4", "4"), 31));
  history.Fold(on(Row(E::Missed, "front-4"), 31));
  const auto numbers = [&](const ExportFilter& filter) {
    std::string text;
    for (const std::uint32_t index : SelectCalls(history, filter)) text += history.Text(history.Call(index).number);
    return text;
  };
  EXPECT_EQ(numbers({}), "1234");
  // Call 2 is done and call 3 has no outcome, which leaves 1 and 4.
  EXPECT_EQ(numbers({true, 0, 99991231}), "14");
  EXPECT_EQ(numbers({false, 20261202, 99991231}), "234");
  EXPECT_EQ(numbers({false, 0, 20261202}), "12");
  EXPECT_EQ(numbers({false, 20261202, 20261202}), "2");
  // The open missed calls are on the 1st and the 31st, each one day outside the range.
  EXPECT_EQ(numbers({true, 20261202, 20261230}), "");
}

TEST(HistoryExport, CommandLine) {
  using A = std::vector<std::wstring>;
  // Options follow the file name, in either order and whatever their letter case. One that is
  // repeated, unknown or without a value makes the whole line Bad, as does a from day after the to
  // day.
  const struct {
    A arguments;
    StartCommand command;
    bool missed;
    std::uint32_t from, to;
  } cases[] = {
      {{}, StartCommand::Plain, false, 0, 99991231},
      {{L"whatever"}, StartCommand::Plain, false, 0, 99991231},
      {{L"/history"}, StartCommand::History, false, 0, 99991231},
      {{L"/HISTORY"}, StartCommand::History, false, 0, 99991231},
      {{L"/history", L"x"}, StartCommand::Bad, false, 0, 99991231},
      {{L"/export", L"out.csv"}, StartCommand::Export, false, 0, 99991231},
      {{L"/Export", L"out.csv", L"/MISSED"}, StartCommand::Export, true, 0, 99991231},
      {{L"/export", L"out.csv", L"/to", L"2026-12-31", L"/from", L"2026-12-01", L"/missed"},
       StartCommand::Export,
       true,
       20261201,
       20261231},
      {{L"/export", L"out.csv", L"/from", L"2028-02-29"}, StartCommand::Export, false, 20280229, 99991231},
      {{L"/export", L"out.csv", L"/from", L"2026-12-02", L"/to", L"2026-12-02"},
       StartCommand::Export,
       false,
       20261202,
       20261202},
      {{L"/export"}, StartCommand::Bad, false, 0, 99991231},
      {{L"/export", L""}, StartCommand::Bad, false, 0, 99991231},
      {{L"/export", L"/missed"}, StartCommand::Bad, false, 0, 99991231},
      {{L"/export", L"out.csv", L"/from"}, StartCommand::Bad, false, 0, 99991231},
      {{L"/export", L"out.csv", L"/from", L"2027-02-29"}, StartCommand::Bad, false, 0, 99991231},
      {{L"/export", L"out.csv", L"/from", L"2026-13-01"}, StartCommand::Bad, false, 0, 99991231},
      {{L"/export", L"out.csv", L"/from", L"26-12-01"}, StartCommand::Bad, false, 0, 99991231},
      {{L"/export", L"out.csv", L"/from", L"2026-12-03", L"/to", L"2026-12-02"}, StartCommand::Bad, false, 0, 99991231},
      {{L"/export", L"out.csv", L"/missed", L"/missed"}, StartCommand::Bad, false, 0, 99991231},
      {{L"/export", L"out.csv", L"/from", L"2026-12-01", L"/from", L"2026-12-01"},
       StartCommand::Bad,
       false,
       0,
       99991231},
      {{L"/export", L"out.csv", L"/since", L"2026-12-01"}, StartCommand::Bad, false, 0, 99991231},
      {{L"/export", L"out.csv", L"extra.csv"}, StartCommand::Bad, false, 0, 99991231},
  };
  int number = 0;
  for (const auto& c : cases) {
    ++number;
    const StartRequest request = ParseStartArguments(c.arguments);
    EXPECT_EQ(request.command, c.command) << "case " << number;
    // Only an export request has its file and filter compared, so the last columns of the other
    // cases are filler.
    if (c.command != StartCommand::Export) continue;
    EXPECT_EQ(request.file, L"out.csv");
    EXPECT_EQ(request.filter.missedNotDone, c.missed);
    EXPECT_EQ(request.filter.fromDay, c.from);
    EXPECT_EQ(request.filter.toDay, c.to);
  }
}

}  // namespace
}  // namespace qv590::history
