/*
 * Covers the way from the bytes of an exported file to a list of contacts. ParseCsv splits text
 * into records, ContactsFromCsv picks the name and phone columns by their headers, and
 * ContactsFromFile starts from raw bytes, with a converter for text in the ANSI code page. The
 * first two report unusable text by returning no value, the last by setting its broken flag. An
 * empty result is different from a refused one: a header without rows is a phonebook with no
 * contacts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "logger/phonebook/csv_contacts.h"
#include "logger/phonebook/csv_table.h"
#include "logger/phonebook/phonebook_files.h"
#include "tests/unit/logger/phonebook/contact_matchers.h"
#include "tests/unit/logger/phonebook/fixtures.h"

namespace qv590::phonebook {
namespace {

using Records = std::vector<CsvRecord>;

// The separator is chosen from what stands outside quotes. In "a;b\nc,1;d" the first line offers
// just a semicolon, so the comma in the second stays in its field. In "a;b,c" there is one of each
// and the comma wins. In "\"a;b;c\",d" the two quoted semicolons do not count, so the single comma
// decides.
TEST(CsvTable, TheTrapsOfExportedFiles) {
  const struct {
    const char* what;
    std::string_view text;
    Records records;
  } cases[] = {
      {"plain", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"no line end at the end", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"CR alone ends a line", "a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}},
      {"semicolons", "a;b\nc,1;d", {{"a", "b"}, {"c,1", "d"}}},
      {"comma wins a tie", "a;b,c\n", {{"a;b", "c"}}},
      {"separator inside quotes", "\"x,y\",z\n", {{"x,y", "z"}}},
      {"quoted separators do not choose it", "\"a;b;c\",d\n", {{"a;b;c", "d"}}},
      {"doubled quotes", "\"say \"\"hi\"\"\",b\n", {{"say \"hi\"", "b"}}},
      {"line breaks inside quotes", "\"one\r\ntwo\nthree\",b\r\nc,d\r\n", {{"one\r\ntwo\nthree", "b"}, {"c", "d"}}},
      {"empty fields", ",,\n", {{"", "", ""}}},
      {"empty quoted field", "\"\",x\n", {{"", "x"}}},
      {"blank lines left out", "a\r\n\r\n\nb\r\n", {{"a"}, {"b"}}},
      {"a quote inside a plain field", "5\" disk,b\n", {{"5\" disk", "b"}}},
      {"ragged rows kept as they are", "a,b,c\nd\n", {{"a", "b", "c"}, {"d"}}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) {
    const auto records = ParseCsv(c.text);
    // An assertion rather than an expectation, because the next line dereferences the result.
    ASSERT_TRUE(records) << c.what;
    EXPECT_EQ(*records, c.records) << c.what;
  }
}

// One open quote refuses the whole text, so a file cut off inside a quoted field is not taken for
// a shorter phonebook.
TEST(CsvTable, AQuoteLeftOpenIsNotCsv) {
  EXPECT_FALSE(ParseCsv("Name,Phone\n\"Cut short,020 7946 0001\n"));
  EXPECT_FALSE(ParseCsv("\""));
}

// A refused text is recorded as a failure here, and the empty list handed back lets the caller go
// on without reading an optional that has no value.
std::vector<Contact> Contacts(std::string_view text) {
  auto contacts = ContactsFromCsv(text);
  EXPECT_TRUE(contacts) << text;
  return contacts.value_or(std::vector<Contact>{});
}

using testing::IsContact;
using testing::Numbers;

TEST(CsvContacts, OutlookExportInTheAnsiCodePage) {
  const FileContacts file = ContactsFromFile(testing::Fixture("outlook.csv"), testing::Latin1ToUtf8);
  EXPECT_FALSE(file.broken);
  // The names are expected in UTF-8: the code page's single byte FC becomes C3 BC. One number
  // stands under two names and both contacts stay, since reading a file does not merge them.
  EXPECT_THAT(file.contacts,
              ::testing::ElementsAre(IsContact("M\xC3\xBCller & S\xC3\xB6hne", Numbers{"+44 (0)20 7946 0018"}),
                                     IsContact("Ada Lovelace", Numbers{"07700 900123", "020 7946 0321"}),
                                     IsContact("Ambrose Outside", Numbers{"9 020 7946 0777"}),
                                     IsContact("Ada Again", Numbers{"07700 900123"})));
}

TEST(CsvContacts, OlderExportWithTypedPhoneColumns) {
  const FileContacts file = ContactsFromFile(testing::Fixture("google.csv"), testing::Latin1ToUtf8);
  EXPECT_FALSE(file.broken);
  EXPECT_THAT(file.contacts, ::testing::ElementsAre(IsContact("Charlotte Bront\xC3\xAB",
                                                              Numbers{"01632 960001", "01632 960002", "07700 900456"}),
                                                    IsContact("\xC3\x89mile Zola", Numbers{"020 7946 0777"})));
}

// The converter is passed here too, but the expected C5 81 is U+0141, which no single Latin-1 byte
// can give, so the text must have been decoded as UTF-16.
TEST(CsvContacts, NewerExportInUtf16WithSemicolons) {
  const FileContacts file = ContactsFromFile(testing::Fixture("google-newer.csv"), testing::Latin1ToUtf8);
  EXPECT_FALSE(file.broken);
  EXPECT_THAT(file.contacts, ::testing::ElementsAre(
                                 IsContact("Zo\xC3\xAB \xC5\x81ukasiewicz", Numbers{"+44 7700 900789", "01632 960555"}),
                                 IsContact("\xC3\x98rsted Wind", Numbers{"0044 113 496 0100"})));
}

// Numbers come out in column order, fax and pager included. A cell is split at ":::" and blank
// pieces are dropped, so "1 ::: 2 :::  ::: 3" gives three numbers, not four. The company serves as
// the name just when the name columns are empty.
TEST(CsvContacts, WhichColumnsCount) {
  const struct {
    const char* what;
    std::string_view text;
    std::vector<Contact> contacts;
  } cases[] = {
      {"every phone column of the first export",
       "First Name,Last Name,Business Phone,Business Phone 2,Mobile Phone,Home Phone,Company Main Phone,Other Phone,"
       "Business Fax,Pager,E-mail Address\n"
       "A,B,1,2,3,4,5,6,7,8,a@example.com\n",
       {{"A B", {"1", "2", "3", "4", "5", "6", "7", "8"}}}},
      {"type and label columns are not numbers",
       "Name,Phone 1 - Type,Phone 1 - Value,Phone 2 - Label,Phone 2 - Value\nX,Work,1,Mobile,2\n",
       {{"X", {"1", "2"}}}},
      {"full name wins over its parts",
       "Name,Given Name,Family Name,Phone 1 - Value\nShown,Not,This,1\n",
       {{"Shown", {"1"}}}},
      {"parts joined, blanks trimmed",
       "First Name,Middle Name,Last Name,Mobile Phone\n Mary , Ann ,Evans,1\n",
       {{"Mary Ann Evans", {"1"}}}},
      {"company when no person", "First Name,Last Name,Company,Business Phone\n,,Acme,1\n", {{"Acme", {"1"}}}},
      {"person over company", "First Name,Company,Business Phone\nJo,Acme,1\n", {{"Jo", {"1"}}}},
      {"headers in any case, with blanks", " first name ,MOBILE PHONE\nJo,1\n", {{"Jo", {"1"}}}},
      {"several numbers in a cell", "Name,Phone 1 - Value\nX,1 ::: 2 :::  ::: 3\n", {{"X", {"1", "2", "3"}}}},
      {"rows without a name or a number left out", "Name,Mobile Phone\n,1\nNo number,\nKept,2\n", {{"Kept", {"2"}}}},
      {"a short row", "Name,Mobile Phone,Home Phone\nShort,1\n", {{"Short", {"1"}}}},
      {"header only", "Name,Mobile Phone\n", {}},
  };
  for (const auto& c : cases) {
    const std::vector<Contact> contacts = Contacts(c.text);
    // Stops on a size mismatch, because the loop below indexes both lists with one counter.
    ASSERT_EQ(contacts.size(), c.contacts.size()) << c.what;
    for (std::size_t i = 0; i < contacts.size(); ++i)
      EXPECT_THAT(contacts[i], IsContact(c.contacts[i].name, c.contacts[i].numbers)) << c.what;
  }
}

TEST(CsvContacts, TextThatIsNotAPhonebook) {
  const std::string_view cases[] = {
      "Date,Amount\n2026-12-01,12.50\n",         // neither a name nor a phone column
      "Name,E-mail Address\nX,x@example.com\n",  // names without numbers
      "Mobile Phone,Notes\n1,x\n",               // numbers without names
      "Name,Mobile Phone\n\"X,1\n",              // a quote never closed
      "",
  };
  // A phonebook needs a name column and a phone column together; either one alone is refused.
  for (const std::string_view text : cases) EXPECT_FALSE(ContactsFromCsv(text)) << text;
  EXPECT_TRUE(ContactsFromFile(testing::Fixture("not-a-phonebook.csv"), testing::Latin1ToUtf8).broken);
}

}  // namespace
}  // namespace qv590::phonebook
