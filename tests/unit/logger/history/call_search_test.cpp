/*
 * Checks the search over calls. A query of digits and number punctuation is looked for in the
 * number, one with letters in the name regardless of case, and a blank one matches everything.
 * CallSearch takes the query as typed, while the number and name must first go through
 * NumberDigits and FoldCase.
 */
#include "logger/history/call_search.h"

#include <gtest/gtest.h>

namespace qv590::history {
namespace {

TEST(CallSearch, DigitsFindTheNumberAnywhereAndTextFindsTheName) {
  // The number +44 20 7946 0018 has the digits 442079460018, which contain neither 0207946 nor
  // 0044207946; both still match, so leading zeros of a query may be passed over.
  const struct {
    std::string_view query, number, name;
    bool found;
  } cases[] = {
      {"7946", "+44 20 7946 0018", "", true},
      {"020 7946", "+44 20 7946 0018", "", true},
      {"0044 20 7946", "+44 20 7946 0018", "", true},
      {"+44 (20) 7946-0018", "+44 20 7946 0018", "", true},
      {"20.7946", "+44 20 7946 0018", "", true},
      {"0018", "+44 20 7946 0018", "", true},
      {"7947", "+44 20 7946 0018", "", false},
      {"0207946", "02079460018", "", true},
      {"1234", "+44 20 7946 0018", "Room 1234", false},  // digits look at the number only
      {"  7946  ", "+44 20 7946 0018", "", true},
      {"", "1", "", true},
      {"   ", "1", "", true},
      {"ann", "1", "Ann Smith", true},
      {"SMITH", "1", "Ann Smith", true},
      {"ann s", "1", "Ann Smith", true},
      {"bob", "1", "Ann Smith", false},
      {"zoë", "1", "ZOË KRAUS", true},
      {"ÉLODIE", "1", "élodie", true},
      {"łukasz", "1", "ŁUKASZ", true},
      {"ΣΟΦΙΑ", "1", "σοφια", true},
      {"наталья", "1", "НАТАЛЬЯ", true},
      {"room 12", "+12", "Room 12b", true},  // letters with digits: the name
      {"7946", "", "", false},
      {"a", "", "", false},
  };
  for (const auto& c : cases) {
    const CallSearch search(c.query);
    EXPECT_EQ(search.Matches(NumberDigits(c.number), FoldCase(c.name)), c.found)
        << "'" << c.query << "' in " << c.number << " / " << c.name;
  }
}

TEST(CallSearch, FoldCaseLeavesWhatIsNotTextAlone) {
  EXPECT_EQ(FoldCase("ABC xyz 123"), "abc xyz 123");
  EXPECT_EQ(FoldCase("\xC3("), "\xC3(");  // not UTF-8: as it is
  // These two signs lie among the accented Latin letters, 0x20 apart like a capital and its small
  // letter, so a plain shift of the range would turn one into the other.
  EXPECT_EQ(FoldCase("×÷"), "×÷");
  EXPECT_EQ(FoldCase("ŸĲ"), "ÿĳ");
  EXPECT_EQ(NumberDigits("+1 (555) 123-4567 x8"), "155512345678");
}

}  // namespace
}  // namespace qv590::history
