#pragma once
// A TCP port as a person writes it: decimal digits only, 1-65535 (leading zeros allowed).
#include <cstdint>
#include <optional>
#include <string_view>

namespace qv590 {

std::optional<std::uint16_t> ParsePort(std::string_view text);
std::optional<std::uint16_t> ParsePort(std::wstring_view text);

}  // namespace qv590
