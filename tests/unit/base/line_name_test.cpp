/*
 * Checks that a zero-based line index becomes a name counted from one, negative indexes not
 * refused.
 */
#include "base/line_name.h"

#include <gtest/gtest.h>

namespace qv590 {
namespace {

TEST(LineName, LinesAreCountedFromOne) {
  EXPECT_EQ(LineName(0), "Line1");
  EXPECT_EQ(LineName(1), "Line2");
  EXPECT_EQ(LineName(3), "Line4");
  EXPECT_EQ(LineName(9), "Line10");
  EXPECT_EQ(LineName(-1), "Line0");
}

}  // namespace
}  // namespace qv590
