/*
 * Checks how the phonebook answers a caller's number and how it is filled from contact files. The
 * lookup tests build an indexed book from contact lists in memory and compare the name found, or
 * "(none)" when there is none. The file tests go through LoadPhonebook with a reader and a code
 * page converter passed in, then look both at the files reported as broken and at the names that
 * can still be found. Order runs through all of it: files and entries are given in the order in
 * which they take precedence.
 */
#include "logger/phonebook/phonebook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include "logger/phonebook/phonebook_files.h"
#include "tests/unit/logger/phonebook/fixtures.h"
#include "tests/unit/logger/phonebook/within_seconds.h"

namespace qv590::phonebook {
namespace {

// Under these rules "020 7946 0018", "+44 20 7946 0018" and "0044 20 7946 0018" are three
// spellings of one number, which the tables below rely on.
const NumberRules kUk{"44", "0", "00"};

// Adds the files in the order given, because that order decides who owns a number listed more than
// once. Index() comes once, after the last Add and before any Find. The lists are taken by value
// so that they can be moved into the book.
Phonebook Book(std::vector<std::vector<Contact>> files, const NumberRules& rules = kUk) {
  Phonebook book(rules);
  for (auto& contacts : files) book.Add(std::move(contacts));
  book.Index();
  return book;
}

// Folds "no match" into the text "(none)", so one comparison covers hits and misses. The name is
// copied into a string of its own, so the result does not depend on the book staying alive.
std::string NameOf(const Phonebook& book, std::string_view number) {
  const auto name = book.Find(number);
  return name ? std::string(*name) : "(none)";
}

TEST(Phonebook, ExactThenUniqueTail) {
  // Zola and Outside share the last nine digits 079460777. "1 020 7946 0777" equals neither number
  // and its tail fits both, so no name is given rather than a guess; the tail 079460018 belongs to
  // Mueller alone, so "1 020 7946 0018" is answered.
  const Phonebook book = Book({{
      {"Mueller", {"+44 20 7946 0018"}},
      {"Lovelace", {"07700 900123", "020 7946 0321"}},
      {"Zola", {"020 7946 0777"}},
      {"Outside", {"9 020 7946 0777"}},  // a PBX line prefix: same last 9 digits as Zola
      {"Short", {"112"}},
  }});
  const struct {
    std::string_view caller, name;
  } cases[] = {
      {"02079460018", "Mueller"},
      {"+442079460018", "Mueller"},
      {"0044 20 7946 0018", "Mueller"},
      {"07700900123", "Lovelace"},
      {"02079460321", "Lovelace"},
      {"02079460777", "Zola"},  // exact beats the tail
      {"902079460777", "Outside"},
      {"1 020 7946 0018", "Mueller"},  // tail, one contact
      {"1 020 7946 0777", "(none)"},   // tail, two contacts
      {"020 7946 0999", "(none)"},
      {"112", "Short"},
      {"1112", "(none)"},  // too short for a tail
      {"", "(none)"},
      {"P", "(none)"},
  };
  // The rows share this line, so the caller is printed to tell which one failed.
  for (const auto& c : cases) EXPECT_EQ(NameOf(book, c.caller), c.name) << c.caller;
}

TEST(Phonebook, FirstFileFirstEntryWins) {
  // All spellings of 0001 reduce to one number: "First" beats "Second" within its file and "Other
  // file" in the next one. Losing that number does not cost "Other file" its second number, where
  // it comes before "Later".
  const Phonebook book = Book({{{"First", {"020 7946 0001"}}, {"Second", {"+44 20 7946 0001"}}},
                               {{"Other file", {"0044 20 7946 0001", "020 7946 0002"}}, {"Later", {"02079460002"}}}});
  EXPECT_EQ(NameOf(book, "020 7946 0001"), "First");
  EXPECT_EQ(NameOf(book, "020 7946 0002"), "Other file");
}

TEST(Phonebook, OneContactWithTheSameNumberTwiceIsStillOneForTheTail) {
  // The tail has to count contacts, not entries: both spellings end in 079460005, and counting
  // entries would make this contact ambiguous with itself.
  const Phonebook book = Book({{{"Twice", {"020 7946 0005", "+44 20 7946 0005"}}}});
  EXPECT_EQ(NameOf(book, "1 020 7946 0005"), "Twice");
  EXPECT_EQ(book.NumberCount(), 1u);
}

TEST(Phonebook, ContactsWithoutAUsableNumberAreNotKept) {
  // Neither "ext" nor "+" holds a digit, so "None" has nothing to be looked up by and is not
  // counted.
  const Phonebook book = Book({{{"None", {"ext", "+"}}, {"Kept", {"020 7946 0003"}}}});
  EXPECT_EQ(book.ContactCount(), 1u);
  EXPECT_EQ(NameOf(book, "020 7946 0003"), "Kept");
}

// Index() runs here with nothing added, so indexing an empty book is covered as well.
TEST(Phonebook, EmptyBookFindsNothing) { EXPECT_EQ(NameOf(Book({}), "020 7946 0018"), "(none)"); }

TEST(PhonebookFiles, EveryFixtureLoadsAndBrokenFilesAreNamed) {
  const std::vector<std::wstring> paths = {L"outlook.csv",      L"missing.csv",      L"google.csv",
                                           L"google-newer.csv", L"contacts-2.1.vcf", L"contacts-3.0.vcf",
                                           L"contacts-4.0.vcf", L"broken.vcf",       L"not-a-phonebook.csv"};
  // Returning nothing is how the reader reports a file it cannot read. Copying the path character
  // by character into a narrow string works because these names are plain ASCII.
  const auto read = [](const std::wstring& path) -> std::optional<std::string> {
    if (path == L"missing.csv") return std::nullopt;
    return testing::Fixture(std::string(path.begin(), path.end()));
  };
  const LoadedPhonebook loaded = LoadPhonebook(paths, kUk, read, testing::Latin1ToUtf8);
  // The broken files come in the order of the paths. broken.vcf is among them although its
  // complete card is found below: broken means not read to the end, not that nothing was kept.
  EXPECT_EQ(loaded.brokenFiles, (std::vector<std::wstring>{L"missing.csv", L"broken.vcf", L"not-a-phonebook.csv"}));
  const Phonebook& book = loaded.phonebook;
  const struct {
    std::string_view caller, name;
  } cases[] = {
      {"02079460018", "M\xC3\xBCller & S\xC3\xB6hne"},   // outlook.csv, company only, +44 (0)20
      {"07700900123", "Ada Lovelace"},                   // outlook.csv: the first entry of the two
      {"01632960002", "Charlotte Bront\xC3\xAB"},        // google.csv, the second of " ::: "
      {"02079460777", "\xC3\x89mile Zola"},              // google.csv
      {"01632960555", "Zo\xC3\xAB \xC5\x81ukasiewicz"},  // google-newer.csv, UTF-16
      {"01134960100", "\xC3\x98rsted Wind"},             // google-newer.csv, 0044
      {"02079460444", "J\xC3\xBCrgen Gro\xC3\x9F"},      // 2.1
      {"01632960321", "Fran\xC3\xA7oise"},               // 2.1, ISO-8859-1
      {"01632960777", "Chinua Okonkwo"},                 // 3.0, item2.TEL
      {"01134960999", "Smith, Jones & Co"},              // 3.0, ORG
      {"0012025550142", "Grace Hopper"},                 // 4.0, tel: with ;ext=
      {"02079460888", "Complete Card"},                  // the broken file's complete card
      {"1 020 7946 0777", "(none)"},                     // an ambiguous tail across files
  };
  for (const auto& c : cases) EXPECT_EQ(NameOf(book, c.caller), c.name) << c.caller;
}

TEST(PhonebookFiles, AContactWithAnUnclosedParenthesisLeavesTheRestOfTheFileToLoad) {
  // Where the trunk prefix is empty (North America, Italy), "(" after the calling code is where "(0)" is looked
  // for; unclosed, the number has no form and its contact no entry, and every other contact loads.
  const std::string file =
      "Name,Mobile Phone,Business Phone\r\n"
      "Before,+1 202 555 0101,\r\n"
      "Unclosed,+1 (555,\r\n"
      "Half,011 44 (20,+1 202 555 0102\r\n"
      "Rome,+39(06,\r\n"
      "After,(202) 555-0103,\r\n";
  const auto read = [&](const std::wstring&) -> std::optional<std::string> { return file; };
  // Read by the waiting thread if the time runs out, hence atomic.
  std::atomic<const char*> doing{""};
  for (const NumberRules& rules : {NumberRules{"1", "", "011"}, NumberRules{"39", "", "00"}, kUk}) {
    // The pointer stays valid during the checks because the list of rules lives as long as the
    // loop.
    doing = rules.country.c_str();
    testing::WithinSeconds(10, doing, [&] {
      const LoadedPhonebook loaded = LoadPhonebook({L"a.csv"}, rules, read, testing::Latin1ToUtf8);
      EXPECT_TRUE(loaded.brokenFiles.empty());
      const Phonebook& book = loaded.phonebook;
      // The three are Before, After and Half, which is kept for its second number; Unclosed and
      // Rome have only an unclosed number each.
      EXPECT_EQ(book.ContactCount(), 3u) << rules.country;
      EXPECT_EQ(NameOf(book, "+12025550101"), "Before");
      EXPECT_EQ(NameOf(book, "+12025550102"), "Half");
      EXPECT_EQ(NameOf(book, "+1 (202) 555-0103"), "After");
      // "+1555" and "+3906" are the unclosed numbers with the parenthesis dropped, so a number
      // stored half read would show up here.
      for (const char* caller : {"+1 (555", "+1(555", "+1555", "011 44 (20", "+39(06", "+3906"})
        EXPECT_EQ(NameOf(book, caller), "(none)") << caller << " with country " << rules.country;
    });
  }
}

}  // namespace
}  // namespace qv590::phonebook
