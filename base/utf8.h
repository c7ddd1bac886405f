#pragma once
// The product's text conversions, written once: UTF-8 (as it travels over MQTT and sits in files) to and from
// the wide text of the window system, UTF-16 LE bytes (Notepad's "Unicode" files) to and from UTF-8, and ASCII
// widened. wchar_t is UTF-16 on Windows and UTF-32 elsewhere; both are handled. One rule for UTF-16 that is not
// well formed, whichever way it comes: an unpaired surrogate becomes U+FFFD.
#include <optional>
#include <string>
#include <string_view>

namespace qv590 {

// The halves of a code point beyond U+FFFF in UTF-16.
constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr char32_t CodePointOfPair(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);
void AppendUtf8(std::string& out, char32_t codePoint);
// Unpaired surrogates become U+FFFD. Reserved whole before it is written, as below.
std::string Utf8FromWide(std::wstring_view text);
// nullopt unless the bytes are valid UTF-8.
std::optional<std::wstring> WideFromUtf8(std::string_view bytes);
// The code point at bytes[at], moving at past it; nullopt on an ill-formed sequence. at < bytes.size().
std::optional<char32_t> DecodeUtf8(std::string_view bytes, std::size_t& at);

enum class ByteOrder { LittleEndian, BigEndian };
// UTF-16 bytes (without their byte order mark) as UTF-8. An unpaired surrogate, and a last byte without the
// other half of its unit, become U+FFFD; wellFormed, when given, is set to whether none did. The result is
// reserved whole before it is written: no copy of the text is left behind in freed memory.
std::string Utf8FromUtf16(std::string_view bytes, ByteOrder order, bool* wellFormed = nullptr);
// UTF-8 as UTF-16 LE bytes, without a byte order mark; nullopt unless the bytes are valid UTF-8. Reserved
// whole, as above.
std::optional<std::string> Utf16LeFromUtf8(std::string_view utf8);

// ASCII text as wide text, a plain copy of each byte's value: the product's own texts (file names, dates,
// reasons) are ASCII, and std::to_wstring would bring the C runtime's wide printf into the programs. A byte
// beyond ASCII becomes the character of that code point (ISO-8859-1).
std::wstring WidenAscii(std::string_view text);

}  // namespace qv590
