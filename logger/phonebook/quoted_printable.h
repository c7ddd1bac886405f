#pragma once
// QUOTED-PRINTABLE values of vCard 2.1 (RFC 2045): "=XX" is a byte, "=" at the end of a line joins the next.
#include <string>
#include <string_view>

namespace qv590::phonebook {

// The bytes the text stands for; a '=' not followed by two hex digits is kept as it is.
std::string DecodeQuotedPrintable(std::string_view text);

}  // namespace qv590::phonebook
