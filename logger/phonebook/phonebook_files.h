#pragma once
// Loading the phonebook from its files: each file's kind is told by its content (a vCard file begins with
// BEGIN:VCARD, anything else is read as CSV), and a file that cannot be read or parsed is named while the
// others still load.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/function_ref.h"
#include "logger/phonebook/phonebook.h"
#include "logger/phonebook/text_decoding.h"

namespace qv590::phonebook {

struct FileContacts {
  std::vector<Contact> contacts;  // what could be read, even from a broken file
  bool broken = false;            // not a phonebook, or cut short
};

// One file's bytes, as saved, to contacts.
FileContacts ContactsFromFile(std::string_view bytes, const AnsiToUtf8& ansi);

// A file's whole content, or nullopt when it cannot be read.
using FileReader = FunctionRef<std::optional<std::string>(const std::wstring& path)>;

struct LoadedPhonebook {
  Phonebook phonebook;
  std::vector<std::wstring> brokenFiles;  // in the order given
};

// The files in order (the first file's contacts win), indexed and ready to look up.
LoadedPhonebook LoadPhonebook(const std::vector<std::wstring>& paths, const NumberRules& rules, const FileReader& read,
                              const AnsiToUtf8& ansi);

}  // namespace qv590::phonebook
