#pragma once
// Conversions between the library's 8-bit text (system code page) and the window system's UTF-16. UTF-8 is
// base/utf8.h.
#include <optional>
#include <string>
#include <string_view>

namespace qv590::win32 {

std::wstring WidenAnsi(std::string_view text);  // through the system code page (CP_ACP)
// Never a look-alike (best fit): a character the code page cannot hold becomes its default character.
std::string NarrowAnsi(std::wstring_view text);
// nullopt when a character has no exact form in the system code page.
std::optional<std::string> NarrowAnsiExact(std::wstring_view text);

}  // namespace qv590::win32
