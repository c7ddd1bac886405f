/*
 * Compares a contact by name and by its numbers, which must match in order.
 */
#pragma once
#include <gmock/gmock.h>

#include "logger/phonebook/contact.h"

namespace qv590::phonebook::testing {

using Numbers = std::vector<std::string>;

MATCHER_P2(IsContact, name, numbers, "") { return arg.name == name && arg.numbers == Numbers(numbers); }

}  // namespace qv590::phonebook::testing
