#pragma once
// ASCII case folding and blanks, written once for every keyword the product compares without regard to case:
// ringbook.ini's sections and keys, a phonebook file's column headers and vCard properties, a URL's scheme, a
// hub's entity ids. Only A-Z fold: names may hold any letter and are never folded.
#include <string_view>

namespace qv590 {

template <typename Char>
constexpr Char LowerAscii(Char c) {
  return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

namespace ascii_text {

template <typename Char>
constexpr bool Equal(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

}  // namespace ascii_text

constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b) { return ascii_text::Equal(a, b); }
constexpr bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b) { return ascii_text::Equal(a, b); }

constexpr bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}
constexpr bool StartsWithIgnoringCase(std::wstring_view text, std::wstring_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

constexpr bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && EqualsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

constexpr bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  for (std::size_t at = 0; at + part.size() <= text.size(); ++at)
    if (EqualsIgnoringCase(text.substr(at, part.size()), part)) return true;
  return false;
}

// Spaces and tabs off both ends.
constexpr std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace qv590
