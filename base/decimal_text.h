#pragma once
// Whole numbers as decimal text: one digit loop for every text the programs, the library and the box make,
// without snprintf, which brings the C runtime's whole printf, floating point included, into a program.
#include <cstddef>
#include <string>

namespace qv590 {

// The longest text of a long long: a sign and 19 digits.
inline constexpr std::size_t kMaxDecimalLength = 20;

// Writes value as printf's "%0*lld" does: the sign counts towards the width, zeros go between the sign and
// the digits. out has room for the width and for kMaxDecimalLength characters. Returns the end of the text.
char* WriteDecimal(char* out, long long value, int width = 0);
std::string& AppendDecimal(std::string& text, long long value, int width = 0);

}  // namespace qv590
