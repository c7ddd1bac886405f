#pragma once
// The console's view of the four lines: four rows of nine text cells. Portable: the window only shows it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv590 {

struct LineStatusColumn {
  std::string_view caption;
  int width;  // pixels in the report view
};

inline constexpr std::array<LineStatusColumn, 9> kLineStatusColumns = {{
    {"Line ID", 80},
    {"Device State", 80},
    {"CPU Version", 100},
    {"Line State", 110},
    {"Caller ID", 140},
    {"Dial Number", 140},
    {"Collateral Dialed", 110},
    {"Talk Duration", 90},
    {"Device ID", 120},
}};

// Column indices, in the order of kLineStatusColumns.
enum LineStatusColumnIndex : int {
  kColumnLineId = 0,
  kColumnDeviceState = 1,
  kColumnCpuVersion = 2,
  kColumnLineState = 3,
  kColumnCallerId = 4,
  kColumnDialNumber = 5,
  kColumnCollateralDialed = 6,
  kColumnTalkDuration = 7,
  kColumnDeviceId = 8,
};

class LineStatusTable {
 public:
  static constexpr int kRows = 4;
  static constexpr int kColumns = 9;

  // Rows "Line1".."Line4", "Disable", the rest empty. Every cell starts marked changed, so the window's first
  // TakeChangedCells hands it the whole table.
  LineStatusTable();

  // A cell outside the table reads as empty text.
  const std::string& Cell(int row, int column) const;
  // Marks the cell changed if the text differs; a cell outside the table is ignored. Inline: every event
  // writes several cells, most often with the text they already hold.
  void SetCell(int row, int column, std::string_view text) {
    if (!InTable(row, column)) return;
    if (!SameText(cells_[row][column], text)) Replace(row, column, text);
  }
  // Cells changed since the last call, bit row * kColumns + column; clears the set.
  std::uint64_t TakeChangedCells();

  static constexpr std::uint64_t CellBit(int row, int column) { return std::uint64_t{1} << (row * kColumns + column); }

 private:
  void Replace(int row, int column, std::string_view text);
  // A plain loop: cell texts are short, and most writes repeat the text a cell already holds.
  static bool SameText(const std::string& cell, std::string_view text) {
    if (cell.size() != text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (cell[i] != text[i]) return false;
    }
    return true;
  }
  static constexpr bool InTable(int row, int column) {
    return row >= 0 && row < kRows && column >= 0 && column < kColumns;
  }

  std::array<std::array<std::string, kColumns>, kRows> cells_;
  std::uint64_t changed_ = 0;
};

static_assert(LineStatusTable::kColumns == static_cast<int>(kLineStatusColumns.size()));
static_assert(LineStatusTable::kRows * LineStatusTable::kColumns <= 64, "changed cells fit one 64-bit set");

}  // namespace qv590
