/*
 * Checks reading text out of fixed-size buffers that may lack a terminator, and writing text into
 * them. Both directions keep the last byte for the NUL, so a buffer of n bytes carries at most n -
 * 1 characters. A null buffer or a zero size gives empty text or a count of 0, with no access to
 * memory.
 */
#include "device/library_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv590 {
namespace {

TEST(ReadLibraryText, StopsAtTheFirstNul) {
  char buffer[8] = {'5', '5', '5', '\0', 'x', 'y', 'z', '\0'};
  EXPECT_EQ(ReadLibraryText(buffer), "555");
}

TEST(ReadLibraryText, IsAViewIntoTheBufferNotACopy) {
  char buffer[8] = {'5', '5', '5', '\0'};
  // Equal addresses show that nothing is copied, so the result is valid only while the buffer
  // lives and is unchanged.
  EXPECT_EQ(ReadLibraryText(buffer).data(), buffer);
}

TEST(ReadLibraryText, EmptyBufferIsEmptyText) {
  char buffer[32] = {};
  EXPECT_EQ(ReadLibraryText(buffer), "");
}

TEST(ReadLibraryText, NulAtTheStartIsEmptyTextWhateverFollows) {
  std::vector<char> buffer(32, 'A');
  buffer[0] = '\0';
  EXPECT_EQ(ReadLibraryText(buffer.data(), buffer.size()), "");
}

TEST(ReadLibraryText, UnterminatedBufferIsCutToSizeMinusOne) {
  // Heap blocks of exactly the buffer's size, so a read past one is caught by AddressSanitizer.
  for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{32}, std::size_t{128}}) {
    // With no NUL anywhere the last byte is dropped even though it holds a character: size 32
    // gives 31, and size 1 gives empty text.
    std::vector<char> buffer(size, 'A');
    EXPECT_EQ(ReadLibraryText(buffer.data(), buffer.size()), std::string(size - 1, 'A')) << "size " << size;
  }
}

// The longest properly terminated text, 127 characters in 128 bytes, is not shortened further.
TEST(ReadLibraryText, NulInTheLastByteKeepsEverythingBefore) {
  std::vector<char> buffer(128, '7');
  buffer.back() = '\0';
  EXPECT_EQ(ReadLibraryText(buffer.data(), buffer.size()), std::string(127, '7'));
}

TEST(ReadLibraryText, NullOrZeroSizeIsEmpty) {
  EXPECT_EQ(ReadLibraryText(nullptr, 10), "");
  char one = 'x';
  EXPECT_EQ(ReadLibraryText(&one, 0), "");
  // One byte has room only for a terminator, so the 'x' in it is not returned.
  EXPECT_EQ(ReadLibraryText(&one, 1), "");
}

TEST(WriteLibraryText, ShortTextIsCopiedWithItsTerminatorAndTheRestLeftAsItWas) {
  char buffer[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  EXPECT_EQ(WriteLibraryText("12", buffer, sizeof buffer), 2u);
  // Building the string with an explicit size compares all eight bytes, including the NUL and the
  // untouched tail. The returned count of 2 leaves out the terminator.
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string("12\0xxxxx", 8));
}

TEST(WriteLibraryText, LongTextIsCutToSizeMinusOneAndTerminated) {
  // A heap block of exactly the buffer's size, so a write past it is caught by AddressSanitizer.
  std::vector<char> buffer(8, 'x');
  // Of ten characters seven fit, and the eighth byte takes the NUL. The result is the count
  // written, not the length asked for.
  EXPECT_EQ(WriteLibraryText("1234567890", buffer.data(), buffer.size()), 7u);
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), std::string("1234567\0", 8));
}

TEST(WriteLibraryText, EmptyTextLeavesAnEmptyTerminatedBuffer) {
  char buffer[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(WriteLibraryText("", buffer, sizeof buffer), 0u);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[1], 'x');
}

TEST(WriteLibraryText, NullBufferOrZeroSizeWritesNothing) {
  EXPECT_EQ(WriteLibraryText("abc", nullptr, 8), 0u);
  char untouched = 'x';
  // A size of zero leaves no room even for a terminator, so the byte must stay as it was.
  EXPECT_EQ(WriteLibraryText("abc", &untouched, 0), 0u);
  EXPECT_EQ(untouched, 'x');
}

TEST(LibraryText, WhatIsWrittenReadsBackWhole) {
  // 31 characters and the NUL fill the 32 bytes exactly, the longest text that makes the round
  // trip without a cut.
  const std::string text(31, 'n');
  char buffer[32];
  WriteLibraryText(text, buffer, sizeof buffer);
  EXPECT_EQ(ReadLibraryText(buffer), text);
}

}  // namespace
}  // namespace qv590
