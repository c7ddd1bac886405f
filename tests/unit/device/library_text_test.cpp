#include "device/library_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace qv590 {
namespace {

TEST(ReadLibraryText, StopsAtTheFirstNul) {
  char buffer[8] = {'5', '5', '5', '\0', 'x', 'y', 'z', '\0'};
  EXPECT_EQ(ReadLibraryText(buffer), "555");
}

TEST(ReadLibraryText, EmptyBufferIsEmptyText) {
  char buffer[32] = {};
  EXPECT_EQ(ReadLibraryText(buffer), "");
}

TEST(ReadLibraryText, UnterminatedBufferIsCutToSizeMinusOne) {
  // Heap block of exactly the buffer's size, so a read past it is caught by AddressSanitizer.
  std::vector<char> buffer(32, 'A');
  EXPECT_EQ(ReadLibraryText(buffer.data(), buffer.size()), std::string(31, 'A'));
}

TEST(ReadLibraryText, NulInTheLastByteKeepsEverythingBefore) {
  std::vector<char> buffer(128, '7');
  buffer.back() = '\0';
  EXPECT_EQ(ReadLibraryText(buffer.data(), buffer.size()), std::string(127, '7'));
}

TEST(ReadLibraryText, NullOrZeroSizeIsEmpty) {
  EXPECT_EQ(ReadLibraryText(nullptr, 10), "");
  char one = 'x';
  EXPECT_EQ(ReadLibraryText(&one, 0), "");
  EXPECT_EQ(ReadLibraryText(&one, 1), "");
}

}  // namespace
}  // namespace qv590
