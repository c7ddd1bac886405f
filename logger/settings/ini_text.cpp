/*
 * Holds an ini file as a list of lines, so that single settings can be read and changed while the
 * lines around them keep their bytes, save for a line end added where one is needed. The
 * constructor tells the encoding and cuts the bytes into lines, each kept raw and as UTF-8 text.
 * Value, Set and Remove look at the texts through Parse, while Bytes joins the raw forms again. A
 * change therefore has to reach both forms of a line.
 */
#include "logger/settings/ini_text.h"

#include "base/utf8.h"
#include "base/wipe.h"

namespace qv590::logger {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kBlanks = " \t\r\v\f";

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Section and key names match whatever the case of their ASCII letters; other bytes must be the
// same.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// What can be read of bytes that are not UTF-8: ASCII as it is, U+FFFD for every other byte.
std::wstring Lossy(std::string_view bytes) {
  std::wstring text;
  for (const char c : bytes) text += static_cast<unsigned char>(c) < 0x80 ? static_cast<wchar_t>(c) : L'\uFFFD';
  return text;
}

void AppendUtf16Le(std::string& out, char32_t c) {
  const auto unit = [&](char32_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  };
  if (c < 0x10000) return unit(c);
  // Beyond U+FFFF a surrogate pair is written: U+1F600 less 0x10000 is 0xF600, whose upper ten
  // bits 0x3D give D83D and lower ten bits 0x200 give DE00.
  c -= 0x10000;
  unit(0xD800 + (c >> 10));
  unit(0xDC00 + (c & 0x3FF));
}

// A line of UTF-16 LE units as UTF-8; an unpaired surrogate or a cut unit becomes a byte that is not UTF-8.
std::string Utf8FromUtf16Le(std::string_view bytes) {
  std::string text;
  const auto unitAt = [&](std::size_t at) {
    return static_cast<char32_t>(static_cast<unsigned char>(bytes[at]) |
                                 (static_cast<unsigned char>(bytes[at + 1]) << 8));
  };
  std::size_t at = 0;
  for (; at + 1 < bytes.size(); at += 2) {
    const char32_t unit = unitAt(at);
    if (unit >= 0xD800 && unit <= 0xDBFF && at + 3 < bytes.size()) {
      const char32_t low = unitAt(at + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        at += 2;
        continue;
      }
    }
    // The byte FF occurs nowhere in valid UTF-8, so it marks the damage in the text; the line's
    // raw bytes stay as they were.
    if (unit >= 0xD800 && unit <= 0xDFFF)
      text += '\xFF';
    else
      AppendUtf8(text, unit);
  }
  if (at < bytes.size()) text += '\xFF';
  return text;
}

}  // namespace

IniText::IniText(std::string_view bytes) {
  // The size of a code unit in bytes. Line ends are sought in steps of it, and in UTF-16 the
  // second byte must be zero, so a 0A that is half of another character does not cut the line.
  std::size_t unit = 1;
  if (bytes.substr(0, 3) == kUtf8Bom) {
    encoding_ = Encoding::Utf8WithBom;
    bytes.remove_prefix(3);
  } else if (bytes.substr(0, 2) == kUtf16LeBom) {
    encoding_ = Encoding::Utf16Le;
    bytes.remove_prefix(2);
    unit = 2;
  } else if (bytes.substr(0, 2) == "\xFE\xFF" || bytes.find('\0') != std::string_view::npos) {
    encoding_ = Encoding::Unknown;
    // Kept whole as one line with empty text: Bytes can give the content back, while Value finds
    // nothing in it.
    lines_.push_back({std::string(bytes), "", false});
    return;
  }
  std::size_t start = 0;
  bool crlfSeen = false, lfSeen = false;
  while (start < bytes.size()) {
    std::size_t end = start;
    while (end + unit <= bytes.size() && !(bytes[end] == '\n' && (unit == 1 || bytes[end + 1] == '\0'))) end += unit;
    const bool hasEnd = end + unit <= bytes.size();
    // The raw form includes the line end. A last line without one runs to the end of the bytes,
    // the odd byte of a cut UTF-16 unit included.
    const std::string_view raw = bytes.substr(start, hasEnd ? end + unit - start : std::string_view::npos);
    std::string_view content = bytes.substr(start, end - start);
    if (hasEnd && !crlfSeen && !lfSeen) {
      // The first line end found decides how added lines will end; a file that mixes both kinds
      // keeps its own lines as they are.
      const bool cr = content.size() >= unit && content[content.size() - unit] == '\r';
      (cr ? crlfSeen : lfSeen) = true;
    }
    std::string text = unit == 1 ? std::string(content) : Utf8FromUtf16Le(content);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    lines_.push_back({std::string(raw), std::move(text), hasEnd});
    start += raw.size();
  }
  if (lfSeen) lineEnd_ = "\n";
}

IniText::~IniText() {
  for (Line& line : lines_) {
    WipeString(line.raw);
    WipeString(line.text);
  }
}

IniText::Parsed IniText::Parse(std::string_view text) {
  const std::string_view line = Trim(text);
  // An empty line, a ';' comment, a '[' without its ']' and a line without '=' are returned as
  // neither section nor key.
  Parsed parsed;
  if (line.empty() || line[0] == ';') return parsed;
  if (line[0] == '[') {
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos) return parsed;
    parsed.kind = Parsed::Kind::Section;
    parsed.name = Trim(line.substr(1, close - 1));
    return parsed;
  }
  // The first '=' splits the line, so "a=b=c" is the key a with the value "b=c". A ';' further on
  // stays part of the value.
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return parsed;
  parsed.kind = Parsed::Kind::Key;
  parsed.name = Trim(line.substr(0, equals));
  parsed.value = Trim(line.substr(equals + 1));
  return parsed;
}

bool IniText::InSection(std::size_t line, std::string_view section) const {
  // The nearest header above decides. A key before the first header belongs to no section.
  for (std::size_t at = line; at-- > 0;) {
    const Parsed parsed = Parse(lines_[at].text);
    if (parsed.kind == Parsed::Kind::Section) return SameName(parsed.name, section);
  }
  return false;
}

std::optional<SettingText> IniText::Value(std::string_view section, std::string_view key) const {
  if (encoding_ == Encoding::Unknown) return std::nullopt;
  bool inSection = false;
  for (const Line& line : lines_) {
    const Parsed parsed = Parse(line.text);
    // Each header sets the flag anew, so a section that comes up again further down is searched
    // too; the first matching key ends the search.
    if (parsed.kind == Parsed::Kind::Section) inSection = SameName(parsed.name, section);
    if (!inSection || parsed.kind != Parsed::Kind::Key || !SameName(parsed.name, key)) continue;
    std::string_view value = parsed.value;
    // Quotes come off only as a matching pair, and the size check keeps a lone quote mark from
    // serving as both ends.
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
      value = value.substr(1, value.size() - 2);
    if (std::optional<std::wstring> text = WideFromUtf8(value)) return SettingText(std::move(*text));
    return SettingText(Lossy(value), false);
  }
  return std::nullopt;
}

void IniText::Set(std::string_view section, std::string_view key, std::wstring_view value) {
  // Old entries go first, in all sections of that name, so that Value cannot find one before the
  // new line. It also has to happen before the search below, as erasing shifts the indexes.
  Remove(section, key);
  std::string text(key);
  text += '=';
  std::string utf8 = Utf8FromWide(value);
  text += utf8;
  WipeString(utf8);
  // After the last key of the first section of that name, else a new section at the end.
  std::size_t place = lines_.size();
  bool inFirst = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Parsed parsed = Parse(lines_[i].text);
    if (parsed.kind == Parsed::Kind::Section) {
      if (inFirst) break;
      inFirst = SameName(parsed.name, section);
    }
    // The header itself counts, so a section without keys gets its first one right below the
    // header. Comments and blank lines after the last key stay behind the new line.
    if (inFirst && parsed.kind != Parsed::Kind::Other) place = i;
  }
  if (place == lines_.size()) {
    if (!lines_.empty()) EndLine(lines_.back());
    Line header{"", "[" + std::string(section) + "]", false};
    header.raw = Encode(header.text);
    lines_.push_back(std::move(header));
    place = lines_.size() - 1;
  }
  // The line in front may be the file's last and have no line end; the new key would then run on
  // in it.
  EndLine(lines_[place]);
  Line line{Encode(text), text, false};
  // The line has its own copies by now, so the local text that held the value is wiped.
  WipeString(text);
  EndLine(line);
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(place) + 1, std::move(line));
}

void IniText::EndLine(Line& line) const {
  if (line.ended) return;
  if (encoding_ == Encoding::Utf16Le && line.raw.size() % 2 != 0) line.raw += '\0';  // a cut unit, completed
  line.raw += Encode(lineEnd_);
  line.ended = true;
}

void IniText::Remove(std::string_view section, std::string_view key) {
  // Runs backwards, so erasing a line moves only lines already checked, and InSection still finds
  // the headers above in place.
  for (std::size_t i = lines_.size(); i-- > 0;) {
    const Parsed parsed = Parse(lines_[i].text);
    if (parsed.kind != Parsed::Kind::Key || !SameName(parsed.name, key) || !InSection(i, section)) continue;
    WipeString(lines_[i].raw);
    WipeString(lines_[i].text);
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

std::string IniText::Bytes() const {
  // The constructor cut the mark off, so it is put back here. Content of unknown encoding kept all
  // its bytes and needs none.
  std::string bytes;
  if (encoding_ == Encoding::Utf8WithBom) bytes = kUtf8Bom;
  if (encoding_ == Encoding::Utf16Le) bytes = kUtf16LeBom;
  for (const Line& line : lines_) bytes += line.raw;
  return bytes;
}

std::string IniText::Encode(std::string_view utf8) const {
  if (encoding_ != Encoding::Utf16Le) return std::string(utf8);
  std::string out;
  const std::optional<std::wstring> wide = WideFromUtf8(utf8);
  if (!wide) return out;
  for (std::size_t i = 0; i < wide->size(); ++i) {
    char32_t c = static_cast<char32_t>((*wide)[i]);
    // Where wchar_t has 16 bits, a surrogate pair is joined into one code point first, D83D DE00
    // into 1F600, since AppendUtf16Le takes whole code points and splits them itself.
    if constexpr (sizeof(wchar_t) == 2) {
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide->size()) {
        c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>((*wide)[++i]) - 0xDC00);
      }
    }
    AppendUtf16Le(out, c);
  }
  return out;
}

}  // namespace qv590::logger
