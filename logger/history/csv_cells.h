#pragma once
// Cells of comma-separated text as RFC 4180 has them: written with the quoting a spreadsheet reads, and the
// formula guard that keeps a cell text; one line split back into its cells.
#include <string>
#include <string_view>
#include <vector>

namespace qv590::history {

// A cell a spreadsheet would run as a formula: one starting with '=', '+', '-', '@', a tab or a carriage return.
bool StartsLikeFormula(std::string_view text);

// How a cell is written.
enum class CellForm {
  // Quoted only when it holds a comma, a quote, CR or LF; a cell that starts like a formula gets a leading
  // single quote inside its quotes ("'=1+2"), the form spreadsheets show as the text itself. For files others read.
  Export,
  // Always quoted, and the leading single quote goes before a formula start and before a leading quote of the
  // text itself, so that ReadBackCell undoes it exactly. For files this program reads back.
  RoundTrip,
};
void AppendCsvCell(std::string& out, std::string_view text, CellForm form);
// Undoes RoundTrip's leading single quote: one leading ' is dropped.
std::string_view ReadBackCell(std::string_view cell);

// Splits one line (its line end already gone) into cells, quoted or not, with "" inside quotes for a quote.
// False when a quote is left open or text follows a closing quote: such a line was cut or is not ours.
bool SplitCsvLine(std::string_view line, std::vector<std::string>& cells);

}  // namespace qv590::history
