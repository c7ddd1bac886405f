/*
 * Checks the flat JSON reader and the two JSON writers against exact texts, and flat writer output
 * against the reader. The reader's tests compare members one by one, then run a table of texts
 * that must give no result. The writer tests build a text in one chained expression ending in
 * Finish and compare it byte for byte. Nested output is compared as text alone, since the reader
 * refuses an object or array as a member's value.
 */
#include "base/flat_json.h"

#include <gtest/gtest.h>

namespace qv590 {
namespace {

TEST(FlatJson, ReadsMembersOfEveryFlatKindInOrder) {
  const auto members = ParseFlatJsonObject(
      " {\"s\" : \"a\\\"b\\\\c\\/\\n\\u00e9\\ud83d\\ude00\", \"n\":-12.5e+3,\"t\":true,\"f\":false,\"z\":null} \n");
  ASSERT_TRUE(members);
  ASSERT_EQ(members->size(), 5u);
  EXPECT_EQ((*members)[0].name, "s");
  EXPECT_EQ((*members)[0].value, "a\"b\\c/\n\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ((*members)[1].kind, JsonKind::Number);
  // A number keeps its spelling from the source, sign and exponent included, so nothing is
  // rounded.
  EXPECT_EQ((*members)[1].value, "-12.5e+3");
  EXPECT_EQ((*members)[2].kind, JsonKind::True);
  EXPECT_EQ((*members)[3].kind, JsonKind::False);
  EXPECT_EQ((*members)[4].kind, JsonKind::Null);
  EXPECT_TRUE(ParseFlatJsonObject("{}"));
}

TEST(FlatJson, RefusesAnythingButOneWellFormedFlatObject) {
  // A repeated name is refused rather than letting the last one win. The surrogate rows are a low
  // one alone, a high one alone, and a high one followed by an escape that is no low surrogate.
  const char* const bad[] = {
      "",
      "[]",
      "\"x\"",
      "{",
      "{\"a\":1,}",
      "{\"a\" 1}",
      "{a:1}",
      "{\"a\":01}",
      "{\"a\":1.}",
      "{\"a\":-}",
      "{\"a\":1e}",
      "{\"a\":+1}",
      "{\"a\":{}}",
      "{\"a\":[1]}",
      "{\"a\":1}x",
      "{\"a\":1}{}",
      "{\"a\":1,\"a\":2}",
      "{\"a\":tru}",
      "{\"a\":\"\\x\"}",
      "{\"a\":\"\\u12\"}",
      "{\"a\":\"\\udc00\"}",
      "{\"a\":\"\\ud800\"}",
      "{\"a\":\"\\ud800\\u0041\"}",
      "{\"a\":\"tab\there\"}",
      "{\"a\":\"\xC3\"}",
      "{\"a\":\"\xC0\xAF\"}",
      "{\"a\":\"\xED\xA0\x80\"}",
      "{\"a\":\"unterminated}",
  };
  for (const char* text : bad) EXPECT_FALSE(ParseFlatJsonObject(text)) << text;
}

TEST(FlatJson, WriterEscapesWhatJsonNeedsAndReadsBackTheSame) {
  const std::string tricky = std::string("q\"\\/\x01\n\t\xC3\xA9", 9);
  const std::string text = FlatJsonWriter().String("k", tricky).Integer("n", -42).Finish();
  EXPECT_EQ(text, "{\"k\":\"q\\\"\\\\/\\u0001\\n\\t\xC3\xA9\",\"n\":-42}");
  const auto members = ParseFlatJsonObject(text);
  ASSERT_TRUE(members);
  EXPECT_EQ((*members)[0].value, tricky);
  EXPECT_EQ((*members)[1].value, "-42");
  EXPECT_EQ(FlatJsonWriter().Finish(), "{}");
}

TEST(FlatJson, WriterEscapesOtherControlCharactersAsFourLowercaseHexDigits) {
  const struct {
    char c;
    const char* written;
  } cases[] = {
      {'\x00', "\\u0000"}, {'\x01', "\\u0001"}, {'\x0b', "\\u000b"}, {'\x10', "\\u0010"},
      {'\x1f', "\\u001f"}, {'\x7f', "\x7f"},    {' ', " "},
  };
  for (const auto& c : cases) {
    // The string is built from a count and a character because '\x00' would end a C string and
    // leave nothing to escape.
    const std::string text = FlatJsonWriter().String("k", std::string(1, c.c)).Finish();
    EXPECT_EQ(text, std::string("{\"k\":\"") + c.written + "\"}") << static_cast<int>(c.c);
    const auto members = ParseFlatJsonObject(text);
    ASSERT_TRUE(members) << text;
    EXPECT_EQ((*members)[0].value, std::string(1, c.c));
  }
}

TEST(JsonWriter, NestsObjectsAndArraysOfStringsEscapingEveryText) {
  constexpr std::string_view kList[] = {"a\"b", "", "c\\"};
  // Each End closes the innermost open object: the first closes "inner", so "after" lands in "o",
  // and the second closes "o", so "none" lands at the top.
  const std::string text = JsonWriter()
                               .String("k\"", "v\n")
                               .Object("o")
                               .Integer("n", 7)
                               .Strings("list", kList)
                               .Object("inner")
                               .End()
                               .String("after", "x")
                               .End()
                               .Strings("none", {})
                               .Finish();
  EXPECT_EQ(text, R"({"k\"":"v\n","o":{"n":7,"list":["a\"b","","c\\"],"inner":{},"after":"x"},"none":[]})");
}

TEST(JsonWriter, FinishClosesWhatIsStillOpenAndAnEndTooManyChangesNothing) {
  // Three objects are open here, the outermost included, so Finish has three braces to write.
  EXPECT_EQ(JsonWriter().Object("a").Object("b").String("c", "d").Finish(), R"({"a":{"b":{"c":"d"}}})");
  // If the first End closed the outermost object, "x" would fall outside the braces.
  EXPECT_EQ(JsonWriter().End().String("x", "y").End().Finish(), R"({"x":"y"})");
  const std::string text = JsonWriter().Object("a").End().Integer("b", 1).Finish();
  EXPECT_EQ(text, R"({"a":{},"b":1})");
  const auto members = ParseFlatJsonObject(JsonWriter().String("x", "\x01").Integer("y", -3).Finish());
  ASSERT_TRUE(members) << "a flat object reads back";
  EXPECT_EQ((*members)[0].value, "\x01");
}

}  // namespace
}  // namespace qv590
