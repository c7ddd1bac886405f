/*
 * Pins down how a number as written becomes bare digits with the calling code in front, and from
 * those the E.164 form. Canonical does the first step under an office's rules, and E164 takes its
 * result, so the table tests check both from one row. Each group of rules is a calling code, a
 * trunk prefix and an international prefix, in that order, and either of the first two may be
 * empty. Text without a usable number gives empty digits and an empty E.164 form, not an error.
 * The last test tries malformed input under many settings within a time limit.
 */
#include "logger/phonebook/phone_number.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "tests/unit/logger/phonebook/within_seconds.h"

namespace qv590::phonebook {
namespace {

// canonical holds digits without a plus. e164 is empty when there is no such form, which can
// happen while canonical is not empty.
struct NumberCase {
  std::string_view written;
  std::string_view canonical;
  std::string_view e164;
};

void ExpectForms(const NumberRules& rules, std::initializer_list<NumberCase> cases) {
  for (const NumberCase& c : cases) {
    const CanonicalNumber number = Canonical(c.written, rules);
    EXPECT_EQ(number.digits, c.canonical) << c.written;
    EXPECT_EQ(E164(number), c.e164) << c.written;
  }
}

// "020 7946 0018" loses its trunk 0 and gets 44 in front. "0044 20 ..." also begins with the trunk
// 0, so the international prefix has to be recognised first; dropping one 0 and adding 44 would
// give 4404420... instead.
TEST(NumberRules, UnitedKingdomWithTrunkZero) {
  ExpectForms({"44", "0", "00"}, {
                                     {"+44 20 7946 0018", "442079460018", "+442079460018"},
                                     {"0044 20 7946 0018", "442079460018", "+442079460018"},
                                     {"020 7946 0018", "442079460018", "+442079460018"},
                                     {"02079460018", "442079460018", "+442079460018"},
                                     {"(020) 7946-0018", "442079460018", "+442079460018"},
                                     {"020.7946.0018", "442079460018", "+442079460018"},
                                     {"+44 (0)20 7946 0018", "442079460018", "+442079460018"},
                                     {"0044 (0)20 7946 0018", "442079460018", "+442079460018"},
                                     {"tel:+44-20-7946-0018", "442079460018", "+442079460018"},
                                     {"TEL:+44-20-7946-0018", "442079460018", "+442079460018"},
                                     {"07700 900123", "447700900123", "+447700900123"},
                                     {"  01632 960001 ", "441632960001", "+441632960001"},
                                     {"+1 202 555 0142", "12025550142", "+12025550142"},
                                     {"001 202 555 0142", "12025550142", "+12025550142"},
                                     {"7946 0018", "4479460018", "+4479460018"},  // a local number: no trunk
                                 });
}

// With an empty trunk prefix a leading 0 is an ordinary digit: "0 202 555 0142" becomes 1 followed
// by 02025550142. The "(0)" after a foreign calling code is still dropped, although these rules
// name no trunk of their own.
TEST(NumberRules, NorthAmericaWithoutTrunk) {
  ExpectForms({"1", "", "011"}, {
                                    {"(202) 555-0142", "12025550142", "+12025550142"},
                                    {"202-555-0142", "12025550142", "+12025550142"},
                                    {"+1 202 555 0142", "12025550142", "+12025550142"},
                                    {"011 44 20 7946 0018", "442079460018", "+442079460018"},
                                    {"+44 (0)20 7946 0018", "442079460018", "+442079460018"},
                                    {"0 202 555 0142", "102025550142", "+102025550142"},  // no trunk to drop
                                });
}

// Here the 0 belongs to the number, so 39 goes in front of "06..." and the 0 stays, giving 3906...
// both from the national and the international spelling.
TEST(NumberRules, ItalyKeepsTheLeadingZero) {
  ExpectForms({"39", "", "00"}, {
                                    {"06 1234 5678", "390612345678", "+390612345678"},
                                    {"+39 06 1234 5678", "390612345678", "+390612345678"},
                                    {"0039 06 1234 5678", "390612345678", "+390612345678"},
                                    {"+44 (0)20 7946 0018", "442079460018", "+442079460018"},
                                });
}

// An extension ends the number, whether it is introduced by ";ext=", "x", "ext." or commas, and
// its digits are not added. Text with no digits gives nothing. The 17-digit number keeps its
// canonical digits and loses just the E.164 form.
TEST(NumberRules, WhatEndsANumberAndWhatIsNone) {
  ExpectForms({"44", "0", "00"}, {
                                     {"tel:+1-202-555-0142;ext=5", "12025550142", "+12025550142"},
                                     {"020 7946 0018 x12", "442079460018", "+442079460018"},
                                     {"020 7946 0018 ext. 12", "442079460018", "+442079460018"},
                                     {"020 7946 0018,,12", "442079460018", "+442079460018"},
                                     {"", "", ""},
                                     {"P", "", ""},  // a withheld number, as some boxes report it
                                     {"Private", "", ""},
                                     {"+", "", ""},
                                     {"+1 2345 6789 0123 4567", "12345678901234567", ""},  // longer than E.164
                                 });
}

// The limit applies to the finished digits, after prefixes are taken off: "00" and 15 digits is 17
// as written and still has a form.
TEST(NumberRules, FifteenDigitsHaveAnE164FormAndSixteenHaveNone) {
  ExpectForms({"44", "0", "00"}, {
                                     {"+123 456 789 012 345", "123456789012345", "+123456789012345"},
                                     {"+123 456 789 012 3456", "1234567890123456", ""},
                                     {"00 123 456 789 012 345", "123456789012345", "+123456789012345"},
                                     {"00 123 456 789 012 3456", "1234567890123456", ""},
                                     // the calling code put in front counts: 44 and 13 digits, 44 and 14
                                     {"0 2012 3456 7890 1", "442012345678901", "+442012345678901"},
                                     {"0 2012 3456 7890 12", "4420123456789012", ""},
                                 });
}

// "020 7946 0018" keeps its trunk 0, as there is no calling code to replace it with. Its 11 digits
// are well under the limit, yet it has no E.164 form, so length alone does not decide. Numbers
// written internationally bring their own calling code and are unaffected.
TEST(NumberRules, WithoutACallingCodeNationalNumbersStayAsWritten) {
  ExpectForms({"", "0", "00"}, {
                                   {"020 7946 0018", "02079460018", ""},
                                   {"+44 20 7946 0018", "442079460018", "+442079460018"},
                                   {"0044 20 7946 0018", "442079460018", "+442079460018"},
                               });
}

// Every setting an office can write: with and without a calling code, trunk prefix and the two common
// international prefixes.
std::vector<NumberRules> EverySetting() {
  // Five calling codes, four trunk prefixes and three international prefixes make 60 settings. The
  // empty trunk prefix matters most, as it matches at any position without using up a character.
  std::vector<NumberRules> settings;
  for (const char* country : {"", "1", "39", "44", "353"})
    for (const char* trunk : {"", "0", "1", "0000"})
      for (const char* international : {"00", "011", "0"}) settings.push_back({country, trunk, international});
  return settings;
}

TEST(NumberRules, AnUnclosedParenthesisLeavesNoCanonicalFormInEverySetting) {
  // An opening parenthesis with no closing one after it: after a calling code (where "(0)" may stand for the
  // trunk prefix), after an international prefix, before any digit and inside a national number.
  const char* const malformed[] = {
      "+1 (555",
      "011 44 (20",
      "+39(06",
      "+44 (0",
      "0044 (",
      "00 (",
      "+44 20 7946 (0018",
      "+(44",
      "+1(",
      "(",
      "(020 7946 0018",
      "020 (7946 0018",
      "tel:+1 (555",
      "+1 (555 x12",
      "+1 (555;ext=5",
      "+353 (1 234",
      "0 (",
      "+44 (0)20 (7946 0018",
  };
  // Set before each call so that it names the number being worked on; atomic, so it can be read
  // while the loop runs.
  std::atomic<const char*> current{""};
  // The limit covers the whole sweep of 60 settings with 18 malformed numbers each. A call that
  // never returned would otherwise hang the test instead of failing it.
  testing::WithinSeconds(10, current, [&] {
    for (const NumberRules& rules : EverySetting()) {
      for (const char* written : malformed) {
        current = written;
        const CanonicalNumber number = Canonical(written, rules);
        // Nothing is kept from the part before the parenthesis: a cut number such as 1 for "+1
        // (555" could match or dial someone else. A pair closed earlier, as in "+44 (0)20 (7946
        // 0018", does not help.
        EXPECT_EQ(number.digits, "") << written << " with country=" << rules.country << " trunk=" << rules.trunk
                                     << " international=" << rules.international;
        EXPECT_EQ(E164(number), "") << written;
      }
      // Its neighbours, closed, keep their form.
      current = "+1 (555) 0142";
      // The plus makes the number international, so the same digits are due whatever the setting.
      EXPECT_EQ(Canonical("+1 (555) 0142", rules).digits, "15550142");
      current = "+44 (0)20 7946 0018";
      EXPECT_EQ(Canonical("+44 (0)20 7946 0018", rules).digits, "442079460018");
    }
  });
}

}  // namespace
}  // namespace qv590::phonebook
