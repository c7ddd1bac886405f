/*
 * Reads phonebook files one after another into a single index. LoadPhonebook fetches each file's
 * bytes through the reader, ContactsFromFile decodes them and picks the parser by content, and the
 * contacts are added in path order, which decides who wins a shared number.
 */
#include "logger/phonebook/phonebook_files.h"

#include "logger/phonebook/csv_contacts.h"
#include "logger/phonebook/vcard_contacts.h"

namespace qv590::phonebook {

FileContacts ContactsFromFile(std::string_view bytes, const AnsiToUtf8& ansi) {
  const std::string text = DecodeFileText(bytes, ansi);
  FileContacts file;
  if (LooksLikeVcard(text)) {
    VcardReading reading = ContactsFromVcard(text, ansi);
    file.contacts = std::move(reading.contacts);
    file.broken = !reading.complete;
  } else if (std::optional<std::vector<Contact>> contacts = ContactsFromCsv(text)) {
    file.contacts = std::move(*contacts);
  } else {
    file.broken = true;
  }
  return file;
}

LoadedPhonebook LoadPhonebook(const std::vector<std::wstring>& paths, const NumberRules& rules, const FileReader& read,
                              const AnsiToUtf8& ansi) {
  LoadedPhonebook loaded{Phonebook(rules), {}};
  for (const std::wstring& path : paths) {
    const std::optional<std::string> bytes = read(path);
    FileContacts file = bytes ? ContactsFromFile(*bytes, ansi) : FileContacts{{}, true};
    if (file.broken) loaded.brokenFiles.push_back(path);
    loaded.phonebook.Add(std::move(file.contacts));
  }
  // Find searches by bisection, so the entries are sorted here, once, after the last Add.
  loaded.phonebook.Index();
  return loaded;
}

}  // namespace qv590::phonebook
