// The table's shape, initial texts and the change set the window reads.
#include "console/line_status_table.h"

#include <gtest/gtest.h>

#include <string>

namespace qv590::console {
namespace {

// The empty-text loop starts at the CPU version because the two columns before it, the line name
// and the device state, are the only ones with a starting text.
TEST(LineStatusTable, StartsWithLineNamesAndDisabledDevices) {
  const LineStatusTable table;
  const char* names[] = {"Line1", "Line2", "Line3", "Line4"};
  for (int row = 0; row < LineStatusTable::kRows; ++row) {
    EXPECT_EQ(table.Cell(row, kColumnLineId), names[row]);
    EXPECT_EQ(table.Cell(row, kColumnDeviceState), "Disable");
    for (int column = kColumnCpuVersion; column < LineStatusTable::kColumns; ++column) {
      EXPECT_EQ(table.Cell(row, column), "") << row << "," << column;
    }
  }
}

TEST(LineStatusTable, FirstChangeSetIsTheWholeTable) {
  LineStatusTable table;
  // Four rows of nine columns make 36 cells, so bits 0 to 35 are set and a first read covers every
  // cell. The shift needs a 64-bit one, as 36 is too far for a 32-bit value. Taking the set also
  // clears it, hence 0 next.
  EXPECT_EQ(table.TakeChangedCells(), (std::uint64_t{1} << 36) - 1);
  EXPECT_EQ(table.TakeChangedCells(), 0u);
}

TEST(LineStatusTable, OnlyADifferentTextMarksACell) {
  LineStatusTable table;
  table.TakeChangedCells();
  table.SetCell(1, kColumnDeviceState, "Disable");  // same text
  table.SetCell(2, kColumnCallerId, "");            // same text
  EXPECT_EQ(table.TakeChangedCells(), 0u);

  table.SetCell(3, kColumnDeviceId, "X1");
  table.SetCell(0, kColumnCpuVersion, "V1");
  // Two writes to one cell before the set is taken leave a single mark and the later text.
  table.SetCell(0, kColumnCpuVersion, "V2");
  EXPECT_EQ(table.TakeChangedCells(), LineStatusTable::CellBit(3, 8) | LineStatusTable::CellBit(0, 2));
  EXPECT_EQ(table.Cell(0, kColumnCpuVersion), "V2");
  EXPECT_EQ(LineStatusTable::CellBit(3, 8), std::uint64_t{1} << 35);

  table.SetCell(3, kColumnDeviceId, "X1");
  EXPECT_EQ(table.TakeChangedCells(), 0u);
}

TEST(LineStatusTable, ATextLongerThanACellHoldsIsCutAndMarkedOnce) {
  LineStatusTable table;
  table.TakeChangedCells();
  const std::string longest(CellText::kCapacity, '7');
  // Two characters over the capacity, so the stored text must end before "89".
  const std::string tooLong = longest + "89";
  table.SetCell(2, kColumnCallerId, tooLong);
  EXPECT_EQ(table.Cell(2, kColumnCallerId), longest);
  EXPECT_EQ(table.TakeChangedCells(), LineStatusTable::CellBit(2, kColumnCallerId));
  // The new text has to be compared after it is cut. Comparing all of it with the shorter stored
  // text would mark the cell on every repeat.
  table.SetCell(2, kColumnCallerId, tooLong);
  table.SetCell(2, kColumnCallerId, longest);
  EXPECT_EQ(table.TakeChangedCells(), 0u) << "the same text again is no change";
  // A text one character shorter must replace the old one completely, with no leftover last
  // character.
  table.SetCell(2, kColumnCallerId, longest.substr(1));
  EXPECT_EQ(table.Cell(2, kColumnCallerId), longest.substr(1));
}

TEST(LineStatusTable, CellsOutsideTheTableReadEmptyAndIgnoreWrites) {
  LineStatusTable table;
  table.TakeChangedCells();
  // The first four places break one bound each while the other index is valid, so every check is
  // tried alone; the last breaks both.
  const int outside[][2] = {{-1, 0}, {4, 0}, {0, -1}, {0, 9}, {100, 100}};
  for (const auto& place : outside) {
    table.SetCell(place[0], place[1], "x");
    EXPECT_EQ(table.Cell(place[0], place[1]), "") << place[0] << "," << place[1];
  }
  EXPECT_EQ(table.TakeChangedCells(), 0u);
}

}  // namespace
}  // namespace qv590::console
