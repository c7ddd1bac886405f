#pragma once
// Contacts from a CSV export of a mail program or a phone's account. Columns are found by their headers:
// - the name: "Name" / "Display Name" / "Full Name", else "First Name" or "Given Name", "Middle Name" or
//   "Additional Name", "Last Name" or "Family Name" joined by spaces, else the company ("Company",
//   "Organization 1 - Name", "Organization Name");
// - the numbers: every column whose header speaks of a phone ("Business Phone 2", "Mobile Phone",
//   "Phone 1 - Value", "Business Fax", "Pager", ...) except the "Phone N - Type" / "- Label" columns; a cell
//   may hold several numbers separated by " ::: ".
#include <optional>
#include <string_view>
#include <vector>

#include "logger/phonebook/contact.h"

namespace qv590::phonebook {

// nullopt when the text is not such an export: a quoted field never closed, or a header without any name or
// number column. Rows without a name or without a number are left out.
std::optional<std::vector<Contact>> ContactsFromCsv(std::string_view utf8Text);

}  // namespace qv590::phonebook
