#pragma once
// The console's view of the four lines: four rows of nine text cells. Portable: the window only shows it, with
// the captions and widths it gives the columns.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/inline_text.h"

namespace qv590::console {

// The nine columns, in the order the window shows them.
enum LineStatusColumn : int {
  kColumnLineId,
  kColumnDeviceState,
  kColumnCpuVersion,
  kColumnLineState,
  kColumnCallerId,
  kColumnDialNumber,
  kColumnCollateralDialed,
  kColumnTalkDuration,
  kColumnDeviceId,
  kLineStatusColumnCount
};

// One cell's text, kept in place: every event writes cells, and a cell never needs the heap. The longest text a
// cell is given is a library text, shorter than the library's longest buffer; anything longer is cut there.
using CellText = InlineText<127>;

class LineStatusTable {
 public:
  static constexpr int kRows = 4;
  static constexpr int kColumns = kLineStatusColumnCount;

  // Rows "Line1".."Line4", "Disable", the rest empty. Every cell starts marked changed, so the window's first
  // TakeChangedCells hands it the whole table.
  LineStatusTable();

  // A cell outside the table reads as empty text. The view lasts until the cell is written again.
  std::string_view Cell(int row, int column) const {
    return InTable(row, column) ? cells_[row][column].View() : std::string_view{};
  }
  // Marks the cell changed if the text differs; a cell outside the table is ignored. Inline: every event
  // writes several cells, most often with the text they already hold.
  void SetCell(int row, int column, std::string_view text) {
    if (!InTable(row, column)) return;
    CellText& cell = cells_[row][column];
    if (cell.Holds(text)) return;
    cell.Assign(text);
    changed_ |= CellBit(row, column);
  }
  // Cells changed since the last call, bit row * kColumns + column; clears the set.
  std::uint64_t TakeChangedCells() {
    const std::uint64_t changed = changed_;
    changed_ = 0;
    return changed;
  }

  static constexpr std::uint64_t CellBit(int row, int column) { return std::uint64_t{1} << (row * kColumns + column); }

 private:
  static constexpr bool InTable(int row, int column) {
    return row >= 0 && row < kRows && column >= 0 && column < kColumns;
  }

  std::array<std::array<CellText, kColumns>, kRows> cells_;
  std::uint64_t changed_ = 0;
};

static_assert(LineStatusTable::kRows * LineStatusTable::kColumns <= 64, "changed cells fit one 64-bit set");

}  // namespace qv590::console
