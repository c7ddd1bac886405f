#include "console/line_status_table.h"

namespace qv590 {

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

void LineStatusTable::Replace(int row, int column, std::string_view text) {
  cells_[row][column].assign(text);
  changed_ |= CellBit(row, column);
}

std::uint64_t LineStatusTable::TakeChangedCells() {
  const std::uint64_t changed = changed_;
  changed_ = 0;
  return changed;
}

}  // namespace qv590
