/*
 * Checks a text of fixed capacity: assigning replaces what was there and cuts what does not fit,
 * and Holds compares with a text as it would be kept.
 */
#include "base/inline_text.h"

#include <gtest/gtest.h>

#include <string>

namespace qv590 {
namespace {

TEST(InlineText, HoldsUpToItsCapacityAndCutsWhatIsLonger) {
  struct Case {
    std::string text;
    std::string kept;
  };
  const Case cases[] = {
      {"", ""},
      {"a", "a"},
      {"abcd", "abcd"},
      {"abcde", "abcd"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"abcdefgh", "abcd"},
  };
  for (const Case& c : cases) {
    InlineText<4> text;
    // Filling it first shows that a shorter text leaves no remains: "a" must not read back as
    // "azzz".
    text.Assign("zzzz");
    text.Assign(c.text);
    EXPECT_EQ(text.View(), c.kept) << c.text;
    // At capacity 4 "abcde" is kept as "abcd", and both must count as held.
    EXPECT_TRUE(text.Holds(c.text)) << "a text holds what it was given, as it keeps it: " << c.text;
    EXPECT_TRUE(text.Holds(c.kept)) << c.text;
  }
}

TEST(InlineText, HoldsOnlyTheSameText) {
  InlineText<8> text;
  EXPECT_TRUE(text.Holds(""));
  text.Assign("Ring:05");
  EXPECT_TRUE(text.Holds("Ring:05"));
  EXPECT_FALSE(text.Holds("Ring:06"));
  EXPECT_FALSE(text.Holds("Ring:0"));
  EXPECT_FALSE(text.Holds("Ring:050"));
  EXPECT_FALSE(text.Holds(""));
  text.Assign("");
  EXPECT_TRUE(text.Holds(""));
  EXPECT_EQ(text.View().size(), 0u);
}

}  // namespace
}  // namespace qv590
