#include "console/line_status_table.h"

#include <string>

namespace qv590 {

LineStatusTable::LineStatusTable() {
  for (int row = 0; row < kRows; ++row) {
    cells_[row][kColumnLineId].Assign("Line" + std::to_string(row + 1));
    cells_[row][kColumnDeviceState].Assign("Disable");
  }
  changed_ = (std::uint64_t{1} << (kRows * kColumns)) - 1;
}

}  // namespace qv590
