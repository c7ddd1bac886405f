#pragma once
// UTF-8 as it travels over MQTT, to and from the wide text of the window system. wchar_t is UTF-16 on
// Windows and UTF-32 elsewhere; both are handled.
#include <optional>
#include <string>
#include <string_view>

namespace qv590 {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);
void AppendUtf8(std::string& out, char32_t codePoint);
// Unpaired surrogates become U+FFFD.
std::string Utf8FromWide(std::wstring_view text);
// nullopt unless the bytes are valid UTF-8.
std::optional<std::wstring> WideFromUtf8(std::string_view bytes);

}  // namespace qv590
