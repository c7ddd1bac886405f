#pragma once
// Text to integer as the console's class library converts it, with its error text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv590::console {

// Accepts leading spaces and tabs, an optional sign, then either decimal digits within the signed 32-bit range
// or a hexadecimal number after "$", "0x" or "0X" that fits 32 bits (taken as two's complement: $FFFFFFFF = -1).
// Anything else fails: empty text, blanks inside or after the number, other characters, values out of range.
std::optional<std::int32_t> StrToInt(std::string_view text);

// "'<text>' is not a valid integer value."
std::string InvalidIntegerMessage(std::string_view text);
std::wstring InvalidIntegerMessage(std::wstring_view text);  // the text as typed, in the window's own characters

}  // namespace qv590::console
