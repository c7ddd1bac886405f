#pragma once
// Control characters (below 0x20, and 0x7F): what must not reach a protocol line, a library buffer, a
// window's field or a setting.
#include <cstddef>
#include <string_view>

namespace qv590 {

constexpr bool IsControlCharacter(char32_t c) { return c < 0x20 || c == 0x7F; }

// Where the first control character stands; npos when there is none.
std::size_t FirstControlCharacter(std::string_view text);
std::size_t FirstControlCharacter(std::wstring_view text);
inline bool IsPrintableText(std::string_view text) { return FirstControlCharacter(text) == std::string_view::npos; }
inline bool IsPrintableText(std::wstring_view text) { return FirstControlCharacter(text) == std::wstring_view::npos; }

}  // namespace qv590
