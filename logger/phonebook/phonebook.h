#pragma once
// The office's phonebook in memory: every contact's numbers in canonical form, sorted for a binary search.
// A caller's number finds the contact whose number is the same; failing that, the one contact whose number
// ends in the same last 9 digits, if exactly one does. Contacts added first win over later ones.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logger/phonebook/contact.h"
#include "logger/phonebook/phone_number.h"

namespace qv590::phonebook {

inline constexpr std::size_t kTailDigits = 9;

class Phonebook {
 public:
  Phonebook() = default;
  explicit Phonebook(NumberRules rules) : rules_(std::move(rules)) {}

  // Adds contacts after those added so far; call Index once the last is added, before Find.
  void Add(std::vector<Contact> contacts);
  void Index();

  // The name for a caller's number (as received), or nullopt when it matches no contact or its last digits
  // match more than one.
  std::optional<std::string_view> Find(std::string_view number) const;
  std::optional<std::string_view> Find(const CanonicalNumber& number) const;

  const NumberRules& rules() const { return rules_; }
  std::size_t ContactCount() const { return names_.size(); }
  std::size_t NumberCount() const { return byNumber_.size(); }

 private:
  struct Entry {
    std::uint64_t key;      // the canonical digits behind a leading 1, so leading zeros count
    std::uint32_t contact;  // index into names_
  };

  NumberRules rules_;
  std::vector<std::string> names_;
  std::vector<Entry> byNumber_;  // sorted by key, then contact
  std::vector<Entry> byTail_;    // key = the last 9 digits; sorted likewise
};

}  // namespace qv590::phonebook
