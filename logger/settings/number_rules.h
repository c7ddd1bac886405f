#pragma once
// How this office writes telephone numbers, as [phonebook] sets it: the rules the phonebook brings numbers to
// one form by.
#include <string>

namespace qv590::phonebook {

struct NumberRules {
  std::string country;               // this office's calling code, digits ("44"); empty: not known
  std::string trunk = "0";           // the national prefix, dropped before the calling code is put in front
  std::string international = "00";  // the prefix that dials another country
};

}  // namespace qv590::phonebook
