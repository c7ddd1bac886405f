#pragma once
// The text of a phonebook file as UTF-8, whatever it was saved as: UTF-8 with or without its byte order mark,
// UTF-16 with its mark, else the system's ANSI code page (which only the platform knows, so it is passed in).
#include <string>
#include <string_view>

#include "base/function_ref.h"

namespace qv590::phonebook {

// Bytes in the system's ANSI code page to UTF-8.
using AnsiToUtf8 = FunctionRef<std::string(std::string_view bytes)>;

std::string DecodeFileText(std::string_view bytes, const AnsiToUtf8& ansi);

// Bytes in a named character set (a vCard's CHARSET=) to UTF-8: UTF-8, ISO-8859-1 and windows-1252 here;
// any other set, and UTF-8 that is not well formed, through the ANSI code page.
std::string DecodeCharset(std::string_view bytes, std::string_view charset, const AnsiToUtf8& ansi);

}  // namespace qv590::phonebook
