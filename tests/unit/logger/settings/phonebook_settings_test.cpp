/*
 * Checks how the [phonebook] and [notify] sections become a list of files, number rules and the
 * switch for the balloon, and how problems are put into words. Each section is a map from key to
 * value, read through a lookup function that tells a missing key from an empty one. A bad number
 * rule empties the file list, whereas a bad balloon value only leaves its default in force.
 */
#include "logger/settings/phonebook_settings.h"

#include <gtest/gtest.h>

#include <map>

namespace qv590::phonebook {
namespace {

using Section = std::map<std::wstring, std::wstring>;

PhonebookSettings Read(const Section& phonebook, const Section& notify = {}) {
  // The inner function keeps a reference to the map, which is enough because both maps outlive the
  // call that uses it.
  const auto lookup = [](const Section& section) {
    return [&section](const wchar_t* key) -> std::optional<std::wstring> {
      const auto found = section.find(key);
      if (found == section.end()) return std::nullopt;
      return found->second;
    };
  };
  return ReadPhonebookSettings(lookup(phonebook), lookup(notify), L"C:\\Ringbook");
}

TEST(PhonebookSettings, NothingConfiguredMeansNoPhonebookAndNoBalloon) {
  const PhonebookSettings settings = Read({});
  EXPECT_TRUE(settings.files.empty());
  EXPECT_FALSE(settings.balloon);
  EXPECT_TRUE(settings.problems.empty());
  EXPECT_EQ(settings.rules.trunk, "0");
  EXPECT_EQ(settings.rules.international, "00");
  // A country that is not given is no problem, while one given as empty is refused further down.
  EXPECT_EQ(settings.rules.country, "");
}

TEST(PhonebookSettings, FilesInOrderRelativeOnesBesideTheProgram) {
  // The list is split at semicolons, blanks around each piece are dropped and empty pieces
  // skipped. Paths with a drive or a server stay as they are; the others are put behind the
  // program's folder.
  const PhonebookSettings settings =
      Read({{L"file", L" office.csv ; D:\\Shared\\all.vcf;;\\\\server\\share\\x.vcf; sub\\y.csv"}});
  EXPECT_EQ(settings.files, (std::vector<std::wstring>{L"C:\\Ringbook\\office.csv", L"D:\\Shared\\all.vcf",
                                                       L"\\\\server\\share\\x.vcf", L"C:\\Ringbook\\sub\\y.csv"}));
  EXPECT_TRUE(settings.balloon);  // on with a phonebook
}

TEST(PhonebookSettings, NumberRules) {
  const PhonebookSettings settings =
      Read({{L"file", L"a.csv"}, {L"country", L"1"}, {L"trunk", L""}, {L"international", L"011"}});
  EXPECT_TRUE(settings.problems.empty());
  EXPECT_EQ(settings.rules.country, "1");
  EXPECT_EQ(settings.rules.trunk, "");
  EXPECT_EQ(settings.rules.international, "011");
}

TEST(PhonebookSettings, BalloonKeyOverridesTheDefaultEitherWay) {
  EXPECT_FALSE(Read({{L"file", L"a.csv"}}, {{L"balloon", L"0"}}).balloon);
  EXPECT_TRUE(Read({}, {{L"balloon", L"1"}}).balloon);
  // An odd value is reported but costs nothing else: the balloon stays on, as it is by default
  // with a phonebook, and the file is still listed.
  const PhonebookSettings odd = Read({{L"file", L"a.csv"}}, {{L"balloon", L"yes"}});
  EXPECT_TRUE(odd.balloon);  // the default stays
  ASSERT_EQ(odd.problems.size(), 1u);
  EXPECT_EQ(odd.problems[0].key, L"balloon");
  EXPECT_EQ(odd.files.size(), 1u);
}

TEST(PhonebookSettings, UnusableRulesTurnThePhonebookOff) {
  // The rules take digits only, without a plus sign or blanks; one of the trunk values is the
  // letter O. Four digits are too many for a country and five for a trunk. An empty value is
  // refused for the country and the international prefix, though not for the trunk.
  const struct {
    const wchar_t* key;
    const wchar_t* value;
  } cases[] = {{L"country", L"+44"}, {L"country", L""},       {L"country", L"4444"},      {L"trunk", L"O"},
               {L"trunk", L"00000"}, {L"international", L""}, {L"international", L"0 0"}, {L"international", L"x"}};
  for (const auto& c : cases) {
    // One bad key in each row, so exactly one problem must come out. With the files gone, the
    // balloon's default goes off too.
    const PhonebookSettings settings = Read({{L"file", L"a.csv"}, {c.key, c.value}});
    EXPECT_TRUE(settings.files.empty()) << c.key << L"=" << c.value;
    ASSERT_EQ(settings.problems.size(), 1u) << c.key;
    EXPECT_EQ(settings.problems[0].key, c.key);
    EXPECT_EQ(settings.problems[0].value, c.value);
    EXPECT_FALSE(settings.balloon);
  }
}

TEST(PhonebookSettings, TheMessageNamesTheSectionsOfItsProblemsAndWhatRingbookDoesMeanwhile) {
  const struct {
    Section phonebook, notify;
    const wchar_t* sections;
    const wchar_t* consequence;
  } cases[] = {
      {{{L"file", L"a.csv"}, {L"country", L"4x"}}, {}, L"section [phonebook]:", L"without the phonebook"},
      {{{L"file", L"a.csv"}}, {{L"balloon", L"maybe"}}, L"section [notify]:", L"call notice as if balloon="},
      {{{L"trunk", L"12345"}}, {{L"balloon", L"2"}}, L"sections [phonebook] and [notify]:", L"without the phonebook"},
  };
  for (const auto& c : cases) {
    const std::wstring text = PhonebookProblemsText(L"C:\\Ringbook\\ringbook.ini", Read(c.phonebook, c.notify));
    // The opening is compared from the first character, including the path and the list of
    // sections, while the consequence may stand anywhere in the text.
    EXPECT_TRUE(text.starts_with(std::wstring(L"Ringbook cannot use these settings in C:\\Ringbook\\ringbook.ini, ") +
                                 c.sections))
        << text;
    EXPECT_NE(text.find(c.consequence), std::wstring::npos) << text;
    // None of the rows concerns MQTT, so the message must not bring it up.
    EXPECT_EQ(text.find(L"MQTT"), std::wstring::npos) << text;
  }
}

}  // namespace
}  // namespace qv590::phonebook
