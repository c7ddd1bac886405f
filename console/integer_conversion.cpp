#include "console/integer_conversion.h"

#include <limits>

#include "base/hex_digits.h"

namespace qv590::console {

namespace {

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Strips "$", "0x" or "0X"; false if the text carries none of them.
bool TakeHexPrefix(std::string_view& text) {
  if (text.starts_with('$')) {
    text.remove_prefix(1);
    return true;
  }
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    return true;
  }
  return false;
}

// Decimal digits only; the magnitude is checked by the caller, which knows the sign.
std::optional<std::uint64_t> ParseDecimal(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  constexpr std::uint64_t kBeyondAnyInt32 = std::uint64_t{1} << 32;
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > kBeyondAnyInt32) return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<std::int32_t> StrToInt(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (TakeHexPrefix(text)) {
    const auto bits = ParseHex(text, UINT32_MAX);  // leading zeros do not count against 32 bits
    if (!bits) return std::nullopt;
    // Two's complement, as the class library does: $FFFFFFFF is -1 and -$1 is -1.
    const auto low = static_cast<std::uint32_t>(*bits);
    const std::uint32_t value = negative ? 0u - low : low;
    return static_cast<std::int32_t>(value);
  }
  const auto magnitude = ParseDecimal(text);
  if (!magnitude) return std::nullopt;
  const std::int64_t value = negative ? -static_cast<std::int64_t>(*magnitude) : static_cast<std::int64_t>(*magnitude);
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

namespace {

template <typename Char>
std::basic_string<Char> QuotedInvalidInteger(std::basic_string_view<Char> text) {
  constexpr std::string_view kRest = "' is not a valid integer value.";
  std::basic_string<Char> message(1, Char{'\''});
  message.append(text);
  message.append(kRest.begin(), kRest.end());
  return message;
}

}  // namespace

std::string InvalidIntegerMessage(std::string_view text) { return QuotedInvalidInteger(text); }
std::wstring InvalidIntegerMessage(std::wstring_view text) { return QuotedInvalidInteger(text); }

}  // namespace qv590::console
