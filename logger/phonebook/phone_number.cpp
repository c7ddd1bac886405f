/*
 * Brings a number as written or received to a string of digits, with the calling code in front
 * where it can be told, and writes that form out with a '+'. Canonical collects the digits in one
 * pass, noting a '+' before them, and then decides from the office's rules which prefix to drop or
 * add. E164 works on that result alone and needs no rules.
 */
#include "logger/phonebook/phone_number.h"

#include "logger/phonebook/text_case.h"

namespace qv590::phonebook {
namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr std::size_t kMaxE164Digits = 15;

bool StartsWith(std::string_view text, std::string_view prefix) {
  // An empty prefix is no match, so a rule left blank does not make each number look
  // international.
  return !prefix.empty() && text.substr(0, prefix.size()) == prefix;
}

}  // namespace

CanonicalNumber Canonical(std::string_view text, const NumberRules& rules) {
  text = TrimBlanks(text);
  if (StartsWithIgnoringCase(text, "tel:")) text.remove_prefix(4);
  std::string digits;
  bool plus = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (IsDigit(c)) {
      digits += c;
    } else if (c == '+' && digits.empty()) {
      plus = true;
    } else if (c == '(') {
      // An opening parenthesis that is never closed: the number has no canonical form.
      const std::size_t close = text.find(')', at);
      if (close == std::string_view::npos) return {};
      // "+44 (0)20 7946 0018": the national prefix is written for callers inside the country only.
      const std::string_view inside = text.substr(at + 1, close - at - 1);
      // With 00 as the international prefix, "0044(0)20" skips the group, while in "(0)20" nothing
      // precedes it and the 0 is kept as a digit.
      const bool afterCallingCode = !digits.empty() && (plus || StartsWith(digits, rules.international));
      if (afterCallingCode && (inside == "0" || inside == rules.trunk)) at = close;
    } else if (IsLetter(c) || c == ';' || c == ',') {
      break;
    }
  }
  CanonicalNumber number;
  if (digits.empty()) return number;
  if (plus) {
    number.digits = std::move(digits);
    number.withCountry = true;
  } else if (StartsWith(digits, rules.international)) {
    number.digits = digits.substr(rules.international.size());
    number.withCountry = true;
  } else if (rules.country.empty()) {
    number.digits = std::move(digits);
  } else {
    // With country 44 and trunk 0, "02079460018" loses its 0 and becomes 442079460018.
    const std::size_t national = StartsWith(digits, rules.trunk) ? rules.trunk.size() : 0;
    number.digits = rules.country + digits.substr(national);
    number.withCountry = true;
  }
  return number;
}

std::string E164(const CanonicalNumber& number) {
  if (!number.withCountry || number.digits.empty() || number.digits.size() > kMaxE164Digits) return {};
  return "+" + number.digits;
}

}  // namespace qv590::phonebook
