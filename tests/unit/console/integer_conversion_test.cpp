// Text to integer as the class library converts it.
#include "console/integer_conversion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qv590::console {
namespace {

struct ConversionCase {
  std::string text;
  std::optional<std::int32_t> value;  // nullopt: not a valid integer
};

class StrToIntCases : public ::testing::TestWithParam<ConversionCase> {};

// Comparing optionals keeps a refusal apart from a zero: nullopt equals only nullopt, so "-0" must
// give 0 while "-" must give no value.
TEST_P(StrToIntCases, ConvertsOrRefuses) {
  const ConversionCase& c = GetParam();
  EXPECT_EQ(StrToInt(c.text), c.value) << "text '" << c.text << "'";
}

// Written as a subtraction because 2147483648 does not fit a 32-bit int, and the minus sign would
// be applied only after the literal.
constexpr std::int32_t kMin = -2147483647 - 1;
constexpr std::int32_t kMax = 2147483647;

// Decimal text is checked against the signed range, hexadecimal only against 32 bits: "2147483648"
// is refused but "$80000000" gives kMin. A sign is applied after the hex digits are read, so "-$A"
// is -10, and "-0x80000000" stays kMin because its negation wraps. Leading zeros do not count:
// "$000000001" is 1, while "$100000000" needs 33 bits. The row with an embedded NUL passes its
// length, as a plain literal would end at "1" and be valid.
const ConversionCase kConversionCases[] = {
    // Decimal.
    {"0", 0},
    {"7", 7},
    {"250", 250},
    {"-1", -1},
    {"+42", 42},
    {"007", 7},
    {"-0", 0},
    {"2147483647", kMax},
    {"2147483648", std::nullopt},
    {"-2147483648", kMin},
    {"-2147483649", std::nullopt},
    {"+2147483647", kMax},
    {"0002147483647", kMax},
    {"4294967295", std::nullopt},
    {"4294967296", std::nullopt},
    {"99999999999999999999", std::nullopt},
    // Leading spaces and tabs are skipped; nothing else is.
    {" 5", 5},
    {"\t5", 5},
    {" \t -12", -12},
    {"5 ", std::nullopt},
    {"5\t", std::nullopt},
    {"1 2", std::nullopt},
    {"- 5", std::nullopt},
    {"\n5", std::nullopt},
    {"\r5", std::nullopt},
    // Hexadecimal after $, 0x or 0X, up to 32 bits, as two's complement.
    {"$10", 16},
    {"0x10", 16},
    {"0X1f", 31},
    {"$aBcD", 0xABCD},
    {"$7FFFFFFF", kMax},
    {"$80000000", kMin},
    {"$FFFFFFFF", -1},
    {"0xffffffff", -1},
    {"$000000001", 1},
    {"$100000000", std::nullopt},
    {"-$1", -1},
    {"-$A", -10},
    {"-0X7fffffff", -kMax},
    {"+$10", 16},
    {"-0x80000000", kMin},
    {" $A", 10},
    {"$", std::nullopt},
    {"0x", std::nullopt},
    {"$G", std::nullopt},
    {"$ 1", std::nullopt},
    {"$-1", std::nullopt},
    {"x10", std::nullopt},
    {"0b101", std::nullopt},
    {"$$1", std::nullopt},
    // Everything else.
    {"", std::nullopt},
    {" ", std::nullopt},
    {"-", std::nullopt},
    {"+", std::nullopt},
    {"+-1", std::nullopt},
    {"--1", std::nullopt},
    {"x", std::nullopt},
    {"12a", std::nullopt},
    {"1.5", std::nullopt},
    {"1e3", std::nullopt},
    {"1,000", std::nullopt},
    {std::string("1\0", 2), std::nullopt},
    {"\xef\xbc\x91", std::nullopt},  // a full-width digit one
};

INSTANTIATE_TEST_SUITE_P(Table, StrToIntCases, ::testing::ValuesIn(kConversionCases));

// The text is quoted exactly as given, with its spaces, and empty text still gets its quotes. The
// last line goes through the wide-character form.
TEST(InvalidIntegerMessage, QuotesTheTextAndEndsWithAFullStop) {
  EXPECT_EQ(InvalidIntegerMessage("x"), "'x' is not a valid integer value.");
  EXPECT_EQ(InvalidIntegerMessage(""), "'' is not a valid integer value.");
  EXPECT_EQ(InvalidIntegerMessage(" 1 2 "), "' 1 2 ' is not a valid integer value.");
  EXPECT_EQ(InvalidIntegerMessage(L"\uFF11\uFF12"), L"'\uFF11\uFF12' is not a valid integer value.");
}

}  // namespace
}  // namespace qv590::console
