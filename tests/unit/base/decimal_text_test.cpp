#include "base/decimal_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace qv590 {
namespace {

// The cases that matter, written on their own and appended after what the text already holds.
TEST(DecimalText, WritesEveryWidthAndSign) {
  struct Case {
    long long value;
    int width;
    const char* expected;
  };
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
    EXPECT_EQ(std::string(written, WriteDecimal(written, c.value, c.width)), c.expected)
        << c.value << " width " << c.width;
  }
}

// What printf's own "%0*lld" writes, for values around every power of ten and both signs, at every width.
TEST(DecimalText, WritesWhatPrintfWrites) {
  std::vector<long long> values = {LLONG_MIN, LLONG_MIN + 1, LLONG_MAX};
  for (long long power = 1; power <= LLONG_MAX / 10; power *= 10) {
    for (long long value : {power - 1, power, power + 1}) {
      values.push_back(value);
      values.push_back(-value);
    }
  }
  for (const long long value : values) {
    for (int width = 0; width <= 22; ++width) {
      char printed[40];
      std::snprintf(printed, sizeof printed, "%0*lld", width, value);
      std::string text;
      EXPECT_EQ(AppendDecimal(text, value, width), printed) << value << " width " << width;
      char written[40];
      EXPECT_EQ(std::string(written, WriteDecimal(written, value, width)), printed) << value << " width " << width;
    }
  }
}

}  // namespace
}  // namespace qv590
