#pragma once
// Conversions between the library's 8-bit text (system code page) and the window system's UTF-16.
#include <string>
#include <string_view>

namespace win32 {

std::wstring WidenAnsi(std::string_view text);   // through the system code page (CP_ACP)
std::string NarrowAnsi(std::wstring_view text);  // unmappable characters become the code page's default
std::wstring WidenUtf8(std::string_view text);
std::string NarrowUtf8(std::wstring_view text);

}  // namespace win32
