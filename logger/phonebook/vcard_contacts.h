#pragma once
// Contacts from vCard files, versions 2.1, 3.0 and 4.0, several cards per file. The name is FN, else N
// (given, additional and family names), else the first part of ORG; the numbers are every TEL, whatever its
// group ("item2.TEL") and types ("TEL;WORK;VOICE", "TEL;TYPE=cell"), written plainly or as a tel: address.
// Folded lines are unfolded; QUOTED-PRINTABLE values are decoded, soft line breaks and CHARSET= included.
#include <optional>
#include <string_view>
#include <vector>

#include "logger/phonebook/contact.h"
#include "logger/phonebook/text_decoding.h"

namespace qv590::phonebook {

struct VcardReading {
  std::vector<Contact> contacts;  // the complete cards that have a name and a number, in file order
  bool complete = true;           // false when a card is never ended or the text holds no card at all
};

// ansi decodes quoted-printable bytes given in a character set other than UTF-8, ISO-8859-1 or windows-1252.
VcardReading ContactsFromVcard(std::string_view utf8Text, const AnsiToUtf8& ansi);

// Whether the text begins (after blank lines) as a vCard file does, with BEGIN:VCARD.
bool LooksLikeVcard(std::string_view utf8Text);

}  // namespace qv590::phonebook
