/*
 * Checks the two decimal writers, one appending to a string and one filling a caller's buffer,
 * against a single table of values and widths. Each expected text is also compared with what
 * snprintf prints, so a mistyped table entry shows up as such.
 */
#include "base/decimal_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace qv590 {
namespace {

// Every case against printf's own "%0*lld", and appended after what the text already holds.
TEST(DecimalText, WritesWhatPrintfWritesForEveryWidthAndSign) {
  struct Case {
    long long value;
    int width;
    const char* expected;
  };
  // Width is a minimum that counts the sign: -5 at width 3 gives "-05", while 2017 at width 2
  // stays whole. LLONG_MIN has no positive counterpart in long long, so it cannot simply be
  // negated first.
  const Case cases[] = {
      {0, 0, "0"},
      {7, 0, "7"},
      {7, 2, "07"},
      {2017, 2, "2017"},
      {99, 4, "0099"},
      {-5, 0, "-5"},
      {-5, 2, "-5"},
      {-5, 3, "-05"},
      {-42, 4, "-042"},
      {10000, 0, "10000"},
      {0, 4, "0000"},
      {1, 1, "1"},
      {INT_MAX, 0, "2147483647"},
      {6442450941LL, 2, "6442450941"},
      {LLONG_MAX, 0, "9223372036854775807"},
      {LLONG_MIN, 0, "-9223372036854775808"},
      {LLONG_MIN, 21, "-09223372036854775808"},
      {4294967295LL, 0, "4294967295"},
      {4294967296LL, 0, "4294967296"},
      {-4294967296LL, 12, "-04294967296"},
  };
  for (const Case& c : cases) {
    std::string text = "x";
    EXPECT_EQ(AppendDecimal(text, c.value, c.width), std::string("x") + c.expected) << c.value << " width " << c.width;
    char written[40];
    // The result of WriteDecimal bounds the string, so the check does not rely on a terminating
    // null.
    EXPECT_EQ(std::string(written, WriteDecimal(written, c.value, c.width)), c.expected)
        << c.value << " width " << c.width;
    char printed[40];
    std::snprintf(printed, sizeof printed, "%0*lld", c.width, c.value);
    EXPECT_EQ(std::string(printed), c.expected) << "the table itself agrees with printf";
  }
}

}  // namespace
}  // namespace qv590
