#include "logger/phonebook/phonebook.h"

#include <algorithm>
#include <cstdlib>

namespace qv590::phonebook {
namespace {

// Digits behind a leading 1 fit 64 bits up to 18 digits, beyond the 15 of any international number.
constexpr std::size_t kMaxKeyDigits = 18;

std::optional<std::uint64_t> KeyOf(std::string_view digits) {
  if (digits.empty() || digits.size() > kMaxKeyDigits) return std::nullopt;
  std::uint64_t key = 1;
  for (const char c : digits) key = key * 10 + static_cast<std::uint64_t>(c - '0');
  return key;
}

std::uint64_t TailOf(std::string_view digits) {
  std::uint64_t tail = 0;
  for (const char c : digits.substr(digits.size() - kTailDigits))
    tail = tail * 10 + static_cast<std::uint64_t>(c - '0');
  return tail;
}

bool Before(const auto& a, const auto& b) { return a.key != b.key ? a.key < b.key : a.contact < b.contact; }

// For the C library's qsort (one sort in the program rather than a template's instantiation of its own).
template <typename EntryType>
int CompareEntries(const void* a, const void* b) {
  const auto& x = *static_cast<const EntryType*>(a);
  const auto& y = *static_cast<const EntryType*>(b);
  return Before(x, y) ? -1 : Before(y, x) ? 1 : 0;
}

}  // namespace

void Phonebook::Add(std::vector<Contact> contacts) {
  for (Contact& contact : contacts) {
    const auto index = static_cast<std::uint32_t>(names_.size());
    bool any = false;
    for (const std::string& written : contact.numbers) {
      const CanonicalNumber number = Canonical(written, rules_);
      const std::optional<std::uint64_t> key = KeyOf(number.digits);
      if (!key) continue;
      byNumber_.push_back({*key, index});
      if (number.digits.size() >= kTailDigits) byTail_.push_back({TailOf(number.digits), index});
      any = true;
    }
    if (any) names_.push_back(std::move(contact.name));
  }
}

void Phonebook::Index() {
  for (std::vector<Entry>* entries : {&byNumber_, &byTail_}) {
    // By (key, contact): entries that compare equal are alike, so any sort gives this order. An empty vector
    // may have no storage, which qsort is not to be given.
    if (entries->size() > 1) std::qsort(entries->data(), entries->size(), sizeof(Entry), CompareEntries<Entry>);
    // One entry per number and contact: a contact whose two columns hold the same number is still one contact.
    entries->erase(std::unique(entries->begin(), entries->end(),
                               [](const Entry& a, const Entry& b) { return a.key == b.key && a.contact == b.contact; }),
                   entries->end());
    entries->shrink_to_fit();
  }
  names_.shrink_to_fit();
}

std::optional<std::string_view> Phonebook::Find(std::string_view number) const {
  return Find(Canonical(number, rules_));
}

std::optional<std::string_view> Phonebook::Find(const CanonicalNumber& number) const {
  const std::optional<std::uint64_t> key = KeyOf(number.digits);
  if (!key) return std::nullopt;
  const auto byKey = [](const Entry& entry, std::uint64_t value) { return entry.key < value; };
  // The first contact with the number wins: entries of one key are in the order the contacts were added.
  const auto exact = std::lower_bound(byNumber_.begin(), byNumber_.end(), *key, byKey);
  if (exact != byNumber_.end() && exact->key == *key) return names_[exact->contact];
  if (number.digits.size() < kTailDigits) return std::nullopt;
  const std::uint64_t tail = TailOf(number.digits);
  const auto first = std::lower_bound(byTail_.begin(), byTail_.end(), tail, byKey);
  if (first == byTail_.end() || first->key != tail) return std::nullopt;
  const auto next = first + 1;
  if (next != byTail_.end() && next->key == tail) return std::nullopt;  // two contacts end so: no name
  return names_[first->contact];
}

}  // namespace qv590::phonebook
