// The captions and widths Form1's list gives the line table's columns.
#include "console/app/line_list_columns.h"

#include <gtest/gtest.h>

#include <string>

namespace qv590::console {
namespace {

// Each expected row names its column by constant, so the check follows the index the rest of the
// console code uses and not the order of the rows here.
TEST(LineListColumns, EachColumnHasItsCaptionAndWidth) {
  struct Expected {
    int column;
    const wchar_t* caption;
    int width;
  };
  const Expected expected[] = {{kColumnLineId, L"Line ID", 80},
                               {kColumnDeviceState, L"Device State", 80},
                               {kColumnCpuVersion, L"CPU Version", 100},
                               {kColumnLineState, L"Line State", 110},
                               {kColumnCallerId, L"Caller ID", 140},
                               {kColumnDialNumber, L"Dial Number", 140},
                               {kColumnCollateralDialed, L"Collateral Dialed", 110},
                               {kColumnTalkDuration, L"Talk Duration", 90},
                               {kColumnDeviceId, L"Device ID", 120}};
  // Must stop the test on a mismatch, since the loop below indexes kLineListColumns and could run
  // past its end if it were shorter than the nine rows expected.
  ASSERT_EQ(std::size(expected), std::size(kLineListColumns));
  for (const Expected& e : expected) {
    const LineListColumn& column = kLineListColumns[e.column];
    // Wrapping the caption in a wstring compares characters; two bare pointers would be compared
    // by address.
    EXPECT_EQ(std::wstring(column.caption), e.caption) << "column " << e.column;
    EXPECT_EQ(column.width, e.width) << "column " << e.column;
  }
}

}  // namespace
}  // namespace qv590::console
