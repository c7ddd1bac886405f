#pragma once
// Hexadecimal digits, written and read: the codes of percent encoding, JSON escapes, protected passwords, the
// console's "$FF" numbers and the window handle in the box's journal.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv590 {

inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";
inline constexpr char kLowerHexDigits[] = "0123456789abcdef";

// The value of one hexadecimal digit of either case; -1 for any other character (wide ones included).
constexpr int HexDigitValue(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
  return -1;
}
constexpr int HexDigitValue(char c) { return HexDigitValue(static_cast<char32_t>(static_cast<unsigned char>(c))); }
constexpr int HexDigitValue(wchar_t c) { return HexDigitValue(static_cast<char32_t>(c)); }

// Hexadecimal digits only, at least one, of a value up to max (leading zeros do not count against it).
std::optional<std::uint64_t> ParseHex(std::string_view digits, std::uint64_t max = UINT64_MAX);
// Lower-case digits of value, no prefix, no leading zeros ("1234a", "0").
void AppendHex(std::string& text, std::uint64_t value);

}  // namespace qv590
