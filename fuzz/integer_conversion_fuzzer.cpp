// Any text: the conversion never crashes, agrees with the standard library on plain decimal text, and every
// value it gives survives a round trip through its decimal and hexadecimal spellings.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/integer_conversion.h"
#include "fuzz/require.h"

namespace {

using qv590::testing::Require;

bool IsPlainDecimal(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string Hex(std::int32_t value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<std::uint32_t>(value), 16).ptr;
  return "$" + std::string(digits, end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  const auto value = qv590::console::StrToInt(text);

  if (IsPlainDecimal(text)) {
    std::int32_t expected = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), expected);
    const bool standardAccepts = error == std::errc() && end == text.data() + text.size();
    Require(value.has_value() == standardAccepts);
    Require(!value || *value == expected);
  }
  if (value) {
    Require(qv590::console::StrToInt(std::to_string(*value)) == value);
    Require(qv590::console::StrToInt(Hex(*value)) == value);
    Require(!text.empty() && text.back() != ' ' && text.back() != '\t');
  }
  Require(qv590::console::InvalidIntegerMessage(text).size() == text.size() + 32);
  return 0;
}
