/*
 * Checks that strings leave no trace of their old content in their own storage when wiped or
 * shortened from the front, and that appending moves the storage only when it has to. The tests
 * therefore look at the raw bytes behind a string as well as at its value.
 */
#include "base/wipe.h"

#include <gtest/gtest.h>

namespace qv590 {
namespace {

// Every byte of the string's storage, within its capacity.
template <typename Char>
bool StorageIsZero(const std::basic_string<Char>& text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.capacity() * sizeof(Char); ++i)
    if (bytes[i] != 0) return false;
  return true;
}

TEST(Wipe, AStringLeavesNoByteOfWhatItHeld) {
  for (const std::size_t length : {std::size_t{6}, std::size_t{200}}) {  // held inline, and on the heap
    std::string text(length, 'S');
    text.resize(3);  // what it held beyond its present size is in the storage too
    WipeString(text);
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(StorageIsZero(text)) << length;
    std::wstring wide(length, L'S');
    WipeString(wide);
    EXPECT_TRUE(wide.empty());
    EXPECT_TRUE(StorageIsZero(wide)) << length;
  }
}

TEST(Wipe, AppendingKeepsTheStorageWhileItFitsAndGrowsItWhenNot) {
  std::string text;
  // Room for 40 bytes covers the 15 of "password=secret", so the first append has no cause to move
  // the text.
  text.reserve(40);
  text = "password=";
  const char* const storage = text.data();
  AppendWiped(text, "secret");
  EXPECT_EQ(text, "password=secret");
  EXPECT_EQ(text.data(), storage) << "no growth where the bytes fit";
  const std::string more(100, 'x');
  AppendWiped(text, more);
  EXPECT_EQ(text, "password=secret" + more);
  AppendWiped(text, std::string_view("\0", 1));
  // 9 + 6 + 100 + 1 bytes: the NUL counts like any other.
  EXPECT_EQ(text.size(), 116u);
  EXPECT_EQ(text.back(), '\0');
}

TEST(Wipe, ErasingTheFrontLeavesNoCopyBehind) {
  std::string buffer = "CONNECT-secret|PUBLISH";
  // The 15 bytes are "CONNECT-secret|". The 7 left move to the front, and the rest of the old 22
  // must be zero.
  EraseFrontWiped(buffer, 15);
  EXPECT_EQ(buffer, "PUBLISH");
  EXPECT_EQ(std::string(buffer.data(), 22).find("secret"), std::string::npos);
  EXPECT_EQ(std::string(buffer.data() + 7, 15), std::string(15, '\0'));
  // A count beyond the 7 bytes left empties the buffer.
  EraseFrontWiped(buffer, 100);
  EXPECT_TRUE(buffer.empty());
}

}  // namespace
}  // namespace qv590
