/*
 * Turns the rows of a CSV text into contacts. The header row is translated once into a role for
 * each column, and the later rows are read through that list by position. Name parts are gathered
 * separately and phone cells split into numbers; the name to show is chosen once the whole row has
 * been read, so it does not depend on whether the company column comes first.
 */
#include "logger/phonebook/csv_contacts.h"

#include "base/ascii_text.h"
#include "logger/phonebook/csv_table.h"

namespace qv590::phonebook {
namespace {

enum class Role { None, FullName, Given, Middle, Family, Company, Phone };

constexpr std::string_view kPhoneWords[] = {"phone", "fax", "pager", "mobile", "callback", "isdn", "telex"};

struct NamedRole {
  std::string_view header;
  Role role;
};

constexpr NamedRole kNamedRoles[] = {
    {"Name", Role::FullName},
    {"Display Name", Role::FullName},
    {"Full Name", Role::FullName},
    {"First Name", Role::Given},
    {"Given Name", Role::Given},
    {"Middle Name", Role::Middle},
    {"Additional Name", Role::Middle},
    {"Last Name", Role::Family},
    {"Family Name", Role::Family},
    {"Company", Role::Company},
    {"Organization 1 - Name", Role::Company},
    {"Organization Name", Role::Company},
};

// Whole-header names are tried before the phone words, which match anywhere in the header.
// "Company Main Phone" is not equal to "Company", so it goes on to the phone words and becomes
// Phone.
Role RoleOf(std::string_view header) {
  header = TrimBlanks(header);
  for (const NamedRole& named : kNamedRoles)
    if (EqualsIgnoringCase(header, named.header)) return named.role;
  // "Phone 1 - Type" and "Phone 1 - Label" say what kind of number the next column holds.
  if (EndsWithIgnoringCase(header, " - Type") || EndsWithIgnoringCase(header, " - Label")) return Role::None;
  for (const std::string_view word : kPhoneWords)
    if (ContainsIgnoringCase(header, word)) return Role::Phone;
  return Role::None;
}

// Blank words add nothing, so "Ann", "" and "Lee" give "Ann Lee" with a single space.
void AppendWord(std::string& text, std::string_view word) {
  word = TrimBlanks(word);
  if (word.empty()) return;
  if (!text.empty()) text += ' ';
  text.append(word);
}

// The numbers of one cell: " ::: " separates several.
void AppendNumbers(std::vector<std::string>& numbers, std::string_view cell) {
  constexpr std::string_view kSeparator = ":::";
  while (!cell.empty()) {
    const std::size_t end = cell.find(kSeparator);
    // "12 ::: 34" gives "12" and "34". Without a further separator end is npos, and substr takes
    // the whole rest.
    const std::string_view number = TrimBlanks(cell.substr(0, end));
    if (!number.empty()) numbers.emplace_back(number);
    if (end == std::string_view::npos) break;
    cell.remove_prefix(end + kSeparator.size());
  }
}

}  // namespace

std::optional<std::vector<Contact>> ContactsFromCsv(std::string_view utf8Text) {
  std::optional<std::vector<CsvRecord>> records = ParseCsv(utf8Text);
  // The header is read with front() below, which needs at least one record.
  if (!records || records->empty()) return std::nullopt;
  std::vector<Role> roles;
  bool hasName = false, hasPhone = false;
  for (const std::string& header : records->front()) {
    roles.push_back(RoleOf(header));
    hasPhone = hasPhone || roles.back() == Role::Phone;
    // Any name role is enough, so an export with only a company and a phone column is accepted.
    hasName = hasName || (roles.back() != Role::Phone && roles.back() != Role::None);
  }
  if (!hasName || !hasPhone) return std::nullopt;

  std::vector<Contact> contacts;
  for (std::size_t row = 1; row < records->size(); ++row) {
    const CsvRecord& record = (*records)[row];
    std::string full, given, middle, family, company;
    Contact contact;
    // A record may be shorter or longer than the header: missing cells stay empty, and cells
    // beyond the last header have no role and are ignored.
    for (std::size_t column = 0; column < record.size() && column < roles.size(); ++column) {
      const std::string_view cell = record[column];
      switch (roles[column]) {
        case Role::FullName:
          // The first full name that is not blank wins; later such columns must not be joined to
          // it, as the words of a given name are.
          if (full.empty()) AppendWord(full, cell);
          break;
        case Role::Given: AppendWord(given, cell); break;
        case Role::Middle: AppendWord(middle, cell); break;
        case Role::Family: AppendWord(family, cell); break;
        case Role::Company:
          if (company.empty()) AppendWord(company, cell);
          break;
        case Role::Phone: AppendNumbers(contact.numbers, cell); break;
        case Role::None: break;
      }
    }
    // The parts are joined in this order whatever the order of their columns, and only when no
    // full name was found.
    if (full.empty()) {
      AppendWord(full, given);
      AppendWord(full, middle);
      AppendWord(full, family);
    }
    // The company is the last resort. Moving from these strings is harmless because each row
    // declares its own.
    contact.name = full.empty() ? std::move(company) : std::move(full);
    if (contact.name.empty() || contact.numbers.empty()) continue;
    contacts.push_back(std::move(contact));
  }
  return contacts;
}

}  // namespace qv590::phonebook
