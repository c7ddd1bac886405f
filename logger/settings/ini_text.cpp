#include "logger/settings/ini_text.h"

#include "base/ascii_text.h"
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

// What can be read of bytes that are not UTF-8: ASCII as it is, U+FFFD for every other byte.
std::wstring Lossy(std::string_view bytes) {
  std::wstring text;
  text.reserve(bytes.size());
  for (const char c : bytes) text += static_cast<unsigned char>(c) < 0x80 ? static_cast<wchar_t>(c) : L'\uFFFD';
  return text;
}

}  // namespace

IniText::IniText(std::string_view bytes) {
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
    lines_.emplace_back(std::string(bytes), "", false);
    return;
  }
  std::size_t start = 0;
  bool crlfSeen = false, lfSeen = false;
  while (start < bytes.size()) {
    std::size_t end = start;
    while (end + unit <= bytes.size() && !(bytes[end] == '\n' && (unit == 1 || bytes[end + 1] == '\0'))) end += unit;
    const bool hasEnd = end + unit <= bytes.size();
    const std::string_view raw = bytes.substr(start, hasEnd ? end + unit - start : std::string_view::npos);
    std::string_view content = bytes.substr(start, end - start);
    if (hasEnd && !crlfSeen && !lfSeen) {
      const bool cr = content.size() >= unit && content[content.size() - unit] == '\r';
      (cr ? crlfSeen : lfSeen) = true;
    }
    bool wellFormed = true;
    std::string text = unit == 1 ? std::string(content) : Utf8FromUtf16(content, ByteOrder::LittleEndian, &wellFormed);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    lines_.emplace_back(std::string(raw), std::move(text), hasEnd, wellFormed);
    start += raw.size();
  }
  if (lfSeen) lineEnd_ = "\n";
}

IniText::Line::~Line() {
  WipeString(raw);
  WipeString(text);
}

IniText::Parsed IniText::Parse(std::string_view text) {
  const std::string_view line = Trim(text);
  Parsed parsed;
  if (line.empty() || line[0] == ';') return parsed;
  if (line[0] == '[') {
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos) return parsed;
    parsed.kind = Parsed::Kind::Section;
    parsed.name = Trim(line.substr(1, close - 1));
    return parsed;
  }
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return parsed;
  parsed.kind = Parsed::Kind::Key;
  parsed.name = Trim(line.substr(0, equals));
  parsed.value = Trim(line.substr(equals + 1));
  return parsed;
}

bool IniText::InSection(std::size_t line, std::string_view section) const {
  for (std::size_t at = line; at-- > 0;) {
    const Parsed parsed = Parse(lines_[at].text);
    if (parsed.kind == Parsed::Kind::Section) return EqualsIgnoringCase(parsed.name, section);
  }
  return false;
}

std::optional<SettingText> IniText::Value(std::string_view section, std::string_view key) const {
  if (encoding_ == Encoding::Unknown) return std::nullopt;
  bool inSection = false;
  for (const Line& line : lines_) {
    const Parsed parsed = Parse(line.text);
    if (parsed.kind == Parsed::Kind::Section) inSection = EqualsIgnoringCase(parsed.name, section);
    if (!inSection || parsed.kind != Parsed::Kind::Key || !EqualsIgnoringCase(parsed.name, key)) continue;
    std::string_view value = parsed.value;
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
      value = value.substr(1, value.size() - 2);
    if (std::optional<std::wstring> text = WideFromUtf8(value)) return SettingText(std::move(*text), line.wellFormed);
    return SettingText(Lossy(value), false);
  }
  return std::nullopt;
}

void IniText::Set(std::string_view section, std::string_view key, std::wstring_view value) {
  Remove(section, key);
  std::string utf8 = Utf8FromWide(value);
  std::string text;
  text.reserve(key.size() + 1 + utf8.size());
  text.append(key) += '=';
  text += utf8;
  WipeString(utf8);
  // After the last key of the first section of that name, else a new section at the end.
  std::size_t place = lines_.size();
  bool inFirst = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Parsed parsed = Parse(lines_[i].text);
    if (parsed.kind == Parsed::Kind::Section) {
      if (inFirst) break;
      inFirst = EqualsIgnoringCase(parsed.name, section);
    }
    if (inFirst && parsed.kind != Parsed::Kind::Other) place = i;
  }
  if (place == lines_.size()) {
    if (!lines_.empty()) EndLine(lines_.back());
    Line header("", "[" + std::string(section) + "]", false);
    header.raw = Encode(header.text);
    lines_.push_back(std::move(header));
    place = lines_.size() - 1;
  }
  EndLine(lines_[place]);
  Line line(Encode(text), text, false);
  WipeString(text);
  EndLine(line);
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(place) + 1, std::move(line));
}

void IniText::EndLine(Line& line) const {
  if (line.ended) return;
  if (encoding_ == Encoding::Utf16Le && line.raw.size() % 2 != 0) AppendWiped(line.raw, std::string_view("\0", 1));
  AppendWiped(line.raw, Encode(lineEnd_));  // the line may hold the password
  line.ended = true;
}

void IniText::Remove(std::string_view section, std::string_view key) {
  for (std::size_t i = lines_.size(); i-- > 0;) {
    const Parsed parsed = Parse(lines_[i].text);
    if (parsed.kind != Parsed::Kind::Key || !EqualsIgnoringCase(parsed.name, key) || !InSection(i, section)) continue;
    WipeString(lines_[i].raw);
    WipeString(lines_[i].text);
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

std::string IniText::Bytes() const {
  std::string_view mark;
  if (encoding_ == Encoding::Utf8WithBom) mark = kUtf8Bom;
  if (encoding_ == Encoding::Utf16Le) mark = kUtf16LeBom;
  std::size_t size = mark.size();
  for (const Line& line : lines_) size += line.raw.size();
  std::string bytes;
  bytes.reserve(size);  // the password's bytes are copied once, never left behind by a growth
  bytes = mark;
  for (const Line& line : lines_) bytes += line.raw;
  return bytes;
}

std::string IniText::Encode(std::string_view utf8) const {
  if (encoding_ != Encoding::Utf16Le) return std::string(utf8);
  std::optional<std::string> bytes = Utf16LeFromUtf8(utf8);
  return bytes ? std::move(*bytes) : std::string();
}

}  // namespace qv590::logger
