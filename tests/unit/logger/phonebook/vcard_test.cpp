/*
 * Checks the reading of vCards on three levels: the quoted-printable decoder alone, short cards
 * written inline, and whole files, where the format has to be recognised and the bytes decoded
 * first. Contacts are expected in the order of their cards, with numbers as written in the file;
 * bringing them into one form is left to the phonebook. A file that ends inside a card is flagged,
 * yet the cards finished before that are still handed over.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "logger/phonebook/phonebook_files.h"
#include "logger/phonebook/quoted_printable.h"
#include "logger/phonebook/vcard_contacts.h"
#include "tests/unit/logger/phonebook/contact_matchers.h"
#include "tests/unit/logger/phonebook/fixtures.h"

namespace qv590::phonebook {
namespace {

using ::testing::ElementsAre;
using testing::IsContact;
using testing::Numbers;

// Passes the bytes through unconverted, so a test can see exactly which bytes reached the
// converter.
std::string NoAnsi(std::string_view bytes) { return "ANSI[" + std::string(bytes) + "]"; }

TEST(QuotedPrintable, BytesSoftBreaksAndStrayEquals) {
  // An equals sign is taken as code only before two hex digits, in either case, or before a line
  // break, which is dropped with it. Otherwise it stays with what follows, as in "cut =4".
  // Decoding is done once: "a=3Db" gives "a=b".
  const struct {
    std::string_view text, bytes;
  } cases[] = {
      {"J=C3=BCrgen", "J\xC3\xBCrgen"},
      {"lower =c3=bc", "lower \xC3\xBC"},
      {"soft=\r\nbreak", "softbreak"},
      {"soft=\nbreak", "softbreak"},
      {"a=3Db", "a=b"},
      {"stray = sign", "stray = sign"},
      {"cut =4", "cut =4"},
      {"=ZZ", "=ZZ"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeQuotedPrintable(c.text), c.bytes) << c.text;
}

TEST(VcardContacts, Version21QuotedPrintableAndBareTypes) {
  const FileContacts file = ContactsFromFile(testing::Fixture("contacts-2.1.vcf"), NoAnsi);
  EXPECT_FALSE(file.broken);
  // Neither name carries the "ANSI[" mark, so both were decoded without the converter.
  EXPECT_THAT(file.contacts,
              ElementsAre(IsContact("J\xC3\xBCrgen Gro\xC3\x9F", Numbers{"020 7946 0444", "07700 900444"}),
                          IsContact("Fran\xC3\xA7oise", Numbers{"01632 960321"})));
}

TEST(VcardContacts, Version30FoldedGroupedAndCompanyOnly) {
  const FileContacts file = ContactsFromFile(testing::Fixture("contacts-3.0.vcf"), NoAnsi);
  EXPECT_FALSE(file.broken);
  // The spaces in the numbers are kept at this stage; the lookup of 01134960999 in the phonebook
  // tests finds the second contact all the same.
  EXPECT_THAT(file.contacts, ElementsAre(IsContact("Chinua Okonkwo", Numbers{"+44 20 7946 0555", "01632 960777"}),
                                         IsContact("Smith, Jones & Co", Numbers{"0113 496 0999"})));
}

TEST(VcardContacts, Version40TelAddresses) {
  const FileContacts file = ContactsFromFile(testing::Fixture("contacts-4.0.vcf"), NoAnsi);
  EXPECT_FALSE(file.broken);
  // The "tel:" and ";ext=5" are still part of the number here. The phonebook copes with them
  // later, where 0012025550142 finds this contact.
  EXPECT_THAT(file.contacts,
              ElementsAre(IsContact("Grace Hopper", Numbers{"tel:+1-202-555-0142;ext=5", "tel:+44-7700-900999"})));
}

TEST(VcardContacts, CardsOneByOne) {
  // The name comes from FN, then N, then ORG, whatever their order in the card: "FN wins" has FN
  // last. N is put together as given, middle and family name, so "Evans;Mary;Ann;Ms;" gives "Mary
  // Ann Evans" without the title, and ORG gives its first part only. A fold loses its blank except
  // in version 2.1. In the nested card, the inner END:VCARD must not close the outer one, or the
  // TEL:1 after it would be lost.
  const struct {
    const char* what;
    std::string_view text;
    std::vector<Contact> contacts;
  } cases[] = {
      {"N when no FN", "BEGIN:VCARD\nN:Evans;Mary;Ann;Ms;\nTEL:1\nEND:VCARD\n", {{"Mary Ann Evans", {"1"}}}},
      {"ORG when neither", "BEGIN:VCARD\nORG:Acme;Sales\nTEL:1\nEND:VCARD\n", {{"Acme", {"1"}}}},
      {"FN wins", "BEGIN:VCARD\nORG:Acme\nN:B;A\nFN:Shown\nTEL:1\nEND:VCARD\n", {{"Shown", {"1"}}}},
      {"3.0 fold drops its blank", "BEGIN:VCARD\nVERSION:3.0\nFN:Ab\n cd\nTEL:1\nEND:VCARD\n", {{"Abcd", {"1"}}}},
      {"fold with a tab", "BEGIN:VCARD\nFN:Ab\n\tcd\nTEL:1\nEND:VCARD\n", {{"Abcd", {"1"}}}},
      {"2.1 fold keeps its blank", "BEGIN:VCARD\nVERSION:2.1\nFN:Ab\n cd\nTEL:1\nEND:VCARD\n", {{"Ab cd", {"1"}}}},
      {"folded number", "BEGIN:VCARD\nFN:X\nTEL:020 79\n 46 0001\nEND:VCARD\n", {{"X", {"020 7946 0001"}}}},
      {"escapes", "BEGIN:VCARD\nFN:A\\, B\\; C\\\\D\\nE\nTEL:1\nEND:VCARD\n", {{"A, B; C\\D E", {"1"}}}},
      {"lower-case keywords", "begin:vcard\nfn:x\ntel;type=cell:1\nend:vcard\n", {{"x", {"1"}}}},
      {"grouped properties", "BEGIN:VCARD\nitem1.FN:X\nitem2.TEL:1\nitem3.TEL:2\nEND:VCARD\n", {{"X", {"1", "2"}}}},
      {"bare QUOTED-PRINTABLE, no charset",
       "BEGIN:VCARD\nFN;QUOTED-PRINTABLE:=C3=9F\nTEL:1\nEND:VCARD\n",
       {{"\xC3\x9F", {"1"}}}},
      {"charset outside UTF-8 and Latin-1 goes through ANSI",
       "BEGIN:VCARD\nFN;CHARSET=Shift_JIS;ENCODING=QUOTED-PRINTABLE:=82=A0\nTEL:1\nEND:VCARD\n",
       {{"ANSI[\x82\xA0]", {"1"}}}},
      {"soft breaks over three lines",
       "BEGIN:VCARD\nFN;ENCODING=QUOTED-PRINTABLE:a=\nb=\nc\nTEL:1\nEND:VCARD\n",
       {{"abc", {"1"}}}},
      {"a photo's data is no property",
       "BEGIN:VCARD\nFN:X\nPHOTO;ENCODING=BASE64;TYPE=JPEG:\n /9j/4AAQ\n\nTEL:1\nEND:VCARD\n",
       {{"X", {"1"}}}},
      {"nested card (2.1 AGENT) ignored",
       "BEGIN:VCARD\nFN:Outer\nAGENT:\nBEGIN:VCARD\nFN:Inner\nTEL:9\nEND:VCARD\nTEL:1\nEND:VCARD\n",
       {{"Outer", {"1"}}}},
      {"cards without name or number left out",
       "BEGIN:VCARD\nTEL:1\nEND:VCARD\nBEGIN:VCARD\nFN:No number\nEND:VCARD\nBEGIN:VCARD\nFN:K\nTEL:2\nEND:VCARD\n",
       {{"K", {"2"}}}},
      {"lines outside cards ignored", "FN:Stray\nBEGIN:VCARD\nFN:X\nTEL:1\nEND:VCARD\nTEL:3\n", {{"X", {"1"}}}},
  };
  for (const auto& c : cases) {
    const VcardReading reading = ContactsFromVcard(c.text, NoAnsi);
    // A card left out for want of a name or number does not make the reading incomplete, nor do
    // stray lines between cards.
    EXPECT_TRUE(reading.complete) << c.what;
    // Must stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(reading.contacts.size(), c.contacts.size()) << c.what;
    for (std::size_t i = 0; i < c.contacts.size(); ++i)
      EXPECT_THAT(reading.contacts[i], IsContact(c.contacts[i].name, c.contacts[i].numbers)) << c.what;
  }
}

TEST(VcardContacts, ACardCutShortBreaksTheFileButKeepsTheCardsBefore) {
  const FileContacts file = ContactsFromFile(testing::Fixture("broken.vcf"), NoAnsi);
  EXPECT_TRUE(file.broken);
  EXPECT_THAT(file.contacts, ElementsAre(IsContact("Complete Card", Numbers{"020 7946 0888"})));
  // An empty text holds no card at all and does not count as complete either.
  EXPECT_FALSE(ContactsFromVcard("", NoAnsi).complete);
}

TEST(VcardContacts, ToldApartByContentNotByName) {
  // Blanks and line ends before the first line are skipped and case is ignored, but BEGIN:VCARD
  // has to open the text: after "Name," it is merely a CSV column.
  EXPECT_TRUE(LooksLikeVcard("\r\n  BEGIN:VCARD\r\n"));
  EXPECT_TRUE(LooksLikeVcard("begin:vcard\n"));
  EXPECT_FALSE(LooksLikeVcard("Name,BEGIN:VCARD\n"));
  EXPECT_FALSE(LooksLikeVcard(""));
  // A vCard in UTF-16 is still a vCard.
  std::string utf16 = "\xFF\xFE";
  // A zero byte after each ASCII character gives UTF-16 little-endian. The two are appended as a
  // list of characters, since a zero inside a C string would end it.
  for (const char c : std::string_view("BEGIN:VCARD\r\nFN:X\r\nTEL:1\r\nEND:VCARD\r\n")) utf16.append({c, '\0'});
  const FileContacts file = ContactsFromFile(utf16, NoAnsi);
  EXPECT_FALSE(file.broken);
  EXPECT_THAT(file.contacts, ElementsAre(IsContact("X", Numbers{"1"})));
}

}  // namespace
}  // namespace qv590::phonebook
