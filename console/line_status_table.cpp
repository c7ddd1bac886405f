/*
 * Starts each row with its line name and "Disable", with all cells marked changed.
 */
#include "console/line_status_table.h"

#include <string>

#include "base/line_name.h"

namespace qv590::console {

LineStatusTable::LineStatusTable() {
  for (int row = 0; row < kRows; ++row) {
    cells_[row][kColumnLineId].Assign(LineName(row));
    cells_[row][kColumnDeviceState].Assign("Disable");
  }
  // Four rows of 9 columns set the low 36 bits.
  changed_ = (std::uint64_t{1} << (kRows * kColumns)) - 1;
}

}  // namespace qv590::console
