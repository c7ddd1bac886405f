#include "console/line_status_table.h"

namespace qv590 {

namespace {
bool InTable(int row, int column) {
  return row >= 0 && row < LineStatusTable::kRows && column >= 0 && column < LineStatusTable::kColumns;
}
}  // namespace

LineStatusTable::LineStatusTable() {
  for (int row = 0; row < kRows; ++row) {
    cells_[row][kColumnLineId] = "Line" + std::to_string(row + 1);
    cells_[row][kColumnDeviceState] = "Disable";
  }
  changed_ = (std::uint64_t{1} << (kRows * kColumns)) - 1;
}

const std::string& LineStatusTable::Cell(int row, int column) const {
  static const std::string kEmpty;
  return InTable(row, column) ? cells_[row][column] : kEmpty;
}

void LineStatusTable::SetCell(int row, int column, std::string_view text) {
  if (!InTable(row, column)) return;
  std::string& cell = cells_[row][column];
  if (cell == text) return;
  cell.assign(text);
  changed_ |= CellBit(row, column);
}

std::uint64_t LineStatusTable::TakeChangedCells() {
  const std::uint64_t changed = changed_;
  changed_ = 0;
  return changed;
}

}  // namespace qv590
