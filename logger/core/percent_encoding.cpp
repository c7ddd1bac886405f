/*
 * Escapes bytes one at a time, so a character of several UTF-8 bytes becomes several escapes: é
 * (C3 A9) gives %C3%A9.
 */
#include "logger/core/percent_encoding.h"

#include "base/hex_digits.h"

namespace qv590::logger {
namespace {

constexpr bool IsUnreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' ||
         byte == '.' || byte == '_' || byte == '~';
}

}  // namespace

std::string PercentEncode(std::string_view bytes) {
  std::string encoded;
  encoded.reserve(bytes.size() * 3);
  for (const char c : bytes) {
    // Unsigned first: as a negative char, a byte from 0x80 up would give the shift below a
    // negative index.
    const auto byte = static_cast<unsigned char>(c);
    if (IsUnreserved(byte)) {
      encoded.push_back(c);
    } else {
      encoded.push_back('%');
      encoded.push_back(kUpperHexDigits[byte >> 4]);
      encoded.push_back(kUpperHexDigits[byte & 0x0F]);
    }
  }
  return encoded;
}

}  // namespace qv590::logger
