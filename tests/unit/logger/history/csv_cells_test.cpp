/*
 * Checks the writing and reading of CSV cells. AppendCsvCell writes a cell either for export or so
 * that it can be read back; SplitCsvLine takes a line apart and undoes the quoting, and
 * ReadBackCell then restores the original text of a round-trip cell.
 */
#include "logger/history/csv_cells.h"

#include <gtest/gtest.h>

namespace qv590::history {
namespace {

TEST(CsvCells, ExportQuotesOnlyWhatNeedsItAndKeepsFormulasText) {
  // A cell starting with =, +, -, @, tab or carriage return gets an apostrophe in front and is
  // quoted, as a spreadsheet could otherwise take it for a formula.
  const struct {
    std::string_view text, written;
  } cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"=1+2", "\"'=1+2\""},
      {"+44 20 7946 0018", "\"'+44 20 7946 0018\""},
      {"-5", "\"'-5\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"\tx", "\"'\tx\""},
      {"\rx", "\"'\rx\""},
      {"=HYPERLINK(\"a\",\"b\")", "\"'=HYPERLINK(\"\"a\"\",\"\"b\"\")\""},
      {"a=b", "a=b"},  // only the first character counts
      {"'quoted", "'quoted"},
      {"01632 960123", "01632 960123"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendCsvCell(out, c.text, CellForm::Export);
    EXPECT_EQ(out, c.written) << c.text;
  }
}

TEST(CsvCells, RoundTripCellsComeBackAsTheyWere) {
  // Texts with apostrophes of their own are here because "=1+2" and "'=1+2" must come back as two
  // different texts.
  for (const std::string_view text : {"", "plain", "=1+2", "'=1+2", "'", "''x", "+44", "a,\"b\"", "-", "@"}) {
    std::string line;
    AppendCsvCell(line, text, CellForm::RoundTrip);
    line += ',';
    AppendCsvCell(line, "next", CellForm::RoundTrip);
    std::vector<std::string> cells;
    ASSERT_TRUE(SplitCsvLine(line, cells)) << text;
    ASSERT_EQ(cells.size(), 2u) << text;
    EXPECT_EQ(ReadBackCell(cells[0]), text) << line;
    EXPECT_EQ(ReadBackCell(cells[1]), "next");
  }
}

TEST(CsvCells, SplitsLinesAndRefusesCutOnes) {
  const struct {
    std::string_view line;
    bool whole;
    std::vector<std::string> cells;
  } cases[] = {
      {"a,b,c", true, {"a", "b", "c"}},
      {"\"a,b\",\"c\"\"d\"", true, {"a,b", "c\"d"}},
      {",,", true, {"", "", ""}},
      {"\"\"", true, {""}},
      {"", true, {""}},
      {"\"open", false, {}},
      {"\"a\",\"b", false, {}},
      {"\"a\"x,b", false, {}},
      {"\"a\"\"", false, {}},
  };
  for (const auto& c : cases) {
    // The old entry must be gone after a successful split; after a refused one the contents are
    // not checked.
    std::vector<std::string> cells{"left over"};
    ASSERT_EQ(SplitCsvLine(c.line, cells), c.whole) << c.line;
    if (!c.whole) continue;
    EXPECT_EQ(cells, c.cells) << c.line;
  }
}

}  // namespace
}  // namespace qv590::history
