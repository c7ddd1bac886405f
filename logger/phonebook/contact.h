#pragma once
// One contact as a phonebook file holds it: the name shown for it and its numbers as written.
#include <string>
#include <vector>

namespace qv590::phonebook {

struct Contact {
  std::string name;                  // UTF-8: the display name, else the company
  std::vector<std::string> numbers;  // UTF-8, as written in the file
};

}  // namespace qv590::phonebook
