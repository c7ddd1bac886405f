/*
 * Decodes quoted-printable text in one pass, copying plain characters and resolving each '=' by
 * what follows it.
 */
#include "logger/phonebook/quoted_printable.h"

#include "base/hex_digits.h"

namespace qv590::phonebook {

std::string DecodeQuotedPrintable(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '=') {
      bytes += text[at];
      continue;
    }
    const std::string_view rest = text.substr(at + 1);
    if (rest.substr(0, 2) == "\r\n") {
      at += 2;  // a soft line break
    } else if (!rest.empty() && (rest[0] == '\n' || rest[0] == '\r')) {
      at += 1;
    } else if (rest.size() >= 2 && HexDigitValue(rest[0]) >= 0 && HexDigitValue(rest[1]) >= 0) {
      // "=C3" gives 12 * 16 + 3 = 195, a single byte; turning the bytes into text is left to the
      // caller.
      bytes += static_cast<char>(HexDigitValue(rest[0]) * 16 + HexDigitValue(rest[1]));
      at += 2;
    } else {
      bytes += '=';
    }
  }
  return bytes;
}

}  // namespace qv590::phonebook
