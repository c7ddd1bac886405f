/*
 * Writes single CSV cells and takes written lines apart again. A cell that starts like a formula
 * gets a leading apostrophe, which ReadBackCell removes after SplitCsvLine has undone the quoting.
 */
#include "logger/history/csv_cells.h"

namespace qv590::history {

bool StartsLikeFormula(std::string_view text) {
  if (text.empty()) return false;
  switch (text.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r': return true;
    default: return false;
  }
}

void AppendCsvCell(std::string& out, std::string_view text, CellForm form) {
  // In the round-trip form an apostrophe of the text's own is doubled, so dropping one gives the
  // text back: "+44" is written as "'+44" and "'x" as "''x".
  const bool guard = StartsLikeFormula(text) || (form == CellForm::RoundTrip && !text.empty() && text.front() == '\'');
  const bool quote = form == CellForm::RoundTrip || guard || text.find_first_of(",\"\r\n") != std::string_view::npos;
  if (quote) out += '"';
  if (guard) out += '\'';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  if (quote) out += '"';
}

std::string_view ReadBackCell(std::string_view cell) {
  if (!cell.empty() && cell.front() == '\'') cell.remove_prefix(1);
  return cell;
}

bool SplitCsvLine(std::string_view line, std::vector<std::string>& cells) {
  std::size_t used = 0;
  std::size_t at = 0;
  const std::size_t size = line.size();
  for (;;) {
    // Strings left from an earlier line are reused, so cells means something only when true is
    // returned.
    if (used == cells.size()) cells.emplace_back();
    std::string& cell = cells[used++];
    cell.clear();
    if (at < size && line[at] == '"') {
      ++at;
      for (;;) {
        const std::size_t quote = line.find('"', at);
        if (quote == std::string_view::npos) return false;  // left open: cut
        cell.append(line.data() + at, quote - at);
        at = quote + 1;
        if (at < size && line[at] == '"') {
          cell += '"';
          ++at;
          continue;
        }
        break;
      }
      if (at < size && line[at] != ',') return false;
    } else {
      const std::size_t comma = line.find(',', at);
      const std::size_t end = comma == std::string_view::npos ? size : comma;
      cell.assign(line.data() + at, end - at);
      at = end;
    }
    if (at >= size) break;
    // After a comma there is always one more cell: "a," gives two, the last empty, and an empty
    // line gives one.
    ++at;  // the comma
  }
  cells.resize(used);
  return true;
}

}  // namespace qv590::history
