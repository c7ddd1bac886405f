#pragma once
// Telephone numbers brought to one form, so that "+44 20 7946 0018", "0044 20 7946 0018", "020 7946 0018"
// and "02079460018" are the same number for an office whose calling code is 44.
#include <string>
#include <string_view>

#include "logger/settings/number_rules.h"

namespace qv590::phonebook {

struct CanonicalNumber {
  std::string digits;        // the number's digits, with the calling code when withCountry
  bool withCountry = false;  // false only for a national number while the office's calling code is not known
};

// The number's canonical form. Blanks, '-', '.', '/' and parentheses are ignored, as is a trunk prefix in
// parentheses after the calling code ("+44 (0)20 ..."); "tel:" in front is dropped; a letter, ';' or ',' ends
// the number (an extension "x5", ";ext=5", a pause). No digits, or a '(' with no ')' after it: empty digits
// (the number has no canonical form).
CanonicalNumber Canonical(std::string_view text, const NumberRules& rules);

// "+" and the digits when the number has its calling code and at most 15 digits (E.164); else empty.
std::string E164(const CanonicalNumber& number);

}  // namespace qv590::phonebook
