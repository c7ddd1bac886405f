/*
 * Checks that joining text parts gives their bytes in order, with nothing put between them and
 * embedded NULs kept.
 */
#include "base/joined_text.h"

#include <gtest/gtest.h>

namespace qv590 {
namespace {

TEST(JoinedText, ThePartsInOrderEmptyOnesAndBytesOfAnyValueIncluded) {
  const std::string owned = "owned";
  EXPECT_EQ(Joined({"a", "", owned, std::string_view("n\0ul", 4), "\xC3\xA9"}),
            std::string("aowned") + std::string("n\0ul", 4) + "\xC3\xA9");
  EXPECT_EQ(Joined({}), "");
  EXPECT_EQ(Joined({"", ""}), "");
  EXPECT_EQ(Joined({std::string(1000, 'x'), "y"}), std::string(1000, 'x') + "y");
}

}  // namespace
}  // namespace qv590
