#include "logger/phonebook/text_decoding.h"

#include "base/ascii_text.h"
#include "base/utf8.h"

namespace qv590::phonebook {
namespace {

// windows-1252's 0x80-0x9F; 0 where the code page leaves a byte undefined (kept as the C1 control).
constexpr char16_t kWindows1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                           0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::string FromSingleByte(std::string_view bytes, bool windows1252) {
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 4);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    char32_t codePoint = byte;
    if (windows1252 && byte >= 0x80 && byte < 0xA0 && kWindows1252High[byte - 0x80] != 0)
      codePoint = kWindows1252High[byte - 0x80];
    AppendUtf8(text, codePoint);
  }
  return text;
}

// A last byte without the other half of its unit is left out, as it always was here.
std::string FromUtf16(std::string_view bytes, ByteOrder order) {
  return Utf8FromUtf16(bytes.substr(0, bytes.size() - bytes.size() % 2), order);
}

bool StartsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string DecodeFileText(std::string_view bytes, const AnsiToUtf8& ansi) {
  if (StartsWith(bytes, "\xFF\xFE")) return FromUtf16(bytes.substr(2), ByteOrder::LittleEndian);
  if (StartsWith(bytes, "\xFE\xFF")) return FromUtf16(bytes.substr(2), ByteOrder::BigEndian);
  if (StartsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
  // Without a mark, text that is well-formed UTF-8 is taken as UTF-8: ANSI text with letters beyond ASCII
  // almost never is. A marked file that is not well formed is read as ANSI too, rather than lost.
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return ansi(bytes);
}

std::string DecodeCharset(std::string_view bytes, std::string_view charset, const AnsiToUtf8& ansi) {
  if (EqualsIgnoringCase(charset, "utf-8") || EqualsIgnoringCase(charset, "utf8")) {
    if (IsValidUtf8(bytes)) return std::string(bytes);
  } else if (EqualsIgnoringCase(charset, "iso-8859-1") || EqualsIgnoringCase(charset, "latin1")) {
    return FromSingleByte(bytes, false);
  } else if (EqualsIgnoringCase(charset, "windows-1252") || EqualsIgnoringCase(charset, "cp1252")) {
    return FromSingleByte(bytes, true);
  } else if (charset.empty() && IsValidUtf8(bytes)) {
    return std::string(bytes);
  }
  return ansi(bytes);
}

}  // namespace qv590::phonebook
