/*
 * Builds and checks the JSON text by which one desk tells another of a call. The sender passes the
 * caller's name through PublishedName and writes the object with CallMessageJson. The receiver
 * uses ParseCallMessage, which refuses the whole payload for a bad required member but only drops
 * an implausible name or offset. Parsing takes any well-formed UTF-8 without NUL as a number, so
 * the receiver asks the stricter IsPeerNumber afterwards. No state is kept between calls.
 */
#include "logger/desk/call_message.h"

#include <algorithm>
#include <cstdint>

#include "base/decimal_text.h"
#include "base/flat_json.h"
#include "base/utf8.h"
#include "logger/core/call_texts.h"

namespace qv590::logger {

using qv590::FlatJsonWriter;
using qv590::JsonKind;
using qv590::JsonMember;
using qv590::ParseFlatJsonObject;

namespace {

// The first member of that name, or null. The pointer leads into members, so it must not outlive
// them.
const JsonMember* Find(const std::vector<JsonMember>& members, std::string_view name) {
  for (const JsonMember& member : members)
    if (member.name == name) return &member;
  return nullptr;
}

bool TakeString(const std::vector<JsonMember>& members, std::string_view name, std::string& out) {
  const JsonMember* member = Find(members, name);
  if (member == nullptr || member->kind != JsonKind::String) return false;
  out = member->value;
  return true;
}

// Letters and decimal digits of the Basic Multilingual Plane beyond ASCII, as [first, last] ranges in order.
struct CodeRange {
  std::uint16_t first;
  std::uint16_t last;
};
// IsNumberCharacter does a binary search here and looks at a single range, so the ranges must stay
// ascending and must not overlap.
constexpr CodeRange kLettersAndDigits[] = {
#include "logger/desk/number_characters_table.inc"
};

// Checks nothing itself: the caller has made sure that these characters exist and are digits.
int Digits(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// A whole number of minutes written plainly, within 18 hours either way.
std::optional<int> UtcOffsetOf(std::string_view literal) {
  const bool negative = literal.starts_with('-');
  if (negative) literal.remove_prefix(1);
  // Four digits at most keep the sum below far from overflow. "-90" gives -90; a lone "-", "+60"
  // and "060" are refused.
  if (literal.empty() || literal.size() > 4 || (literal.size() > 1 && literal[0] == '0')) return std::nullopt;
  int minutes = 0;
  for (const char c : literal) {
    if (c < '0' || c > '9') return std::nullopt;
    minutes = minutes * 10 + (c - '0');
  }
  if (minutes > kMaxUtcOffsetMinutes) return std::nullopt;
  return negative ? -minutes : minutes;
}

}  // namespace

std::optional<logger::LocalTime> ParseCallDate(std::string_view text) {
  if (text.size() != 14) return std::nullopt;
  for (const char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  // The length and digit checks above make these fixed positions valid: "20240131175930" gives
  // 2024, 1, 31, 17, 59, 30.
  const logger::LocalTime time{Digits(text, 0, 4), Digits(text, 4, 2),  Digits(text, 6, 2),
                               Digits(text, 8, 2), Digits(text, 10, 2), Digits(text, 12, 2)};
  if (time.month < 1 || time.month > 12 || time.day < 1 || time.day > 31 || time.hour > 23 || time.minute > 59 ||
      time.second > 59)
    return std::nullopt;
  return time;
}

bool IsPlausibleName(std::string_view utf8) {
  if (utf8.empty() || utf8.size() > kMaxNameBytes) return false;
  const std::optional<std::wstring> text = WideFromUtf8(utf8);
  if (!text) return false;
  // Where wchar_t has 16 bits, a character beyond the BMP comes as two surrogates; these lie in
  // D800-DFFF, outside every range refused here.
  for (const wchar_t c : *text) {
    const auto code = static_cast<std::uint32_t>(c);
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return false;  // control characters
    if (code == 0x2028 || code == 0x2029) return false;               // line and paragraph separators
    if ((code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069)) return false;  // bidi
  }
  return true;
}

std::string PublishedName(std::string_view utf8) {
  if (utf8.size() > kMaxNameBytes) {
    // utf8[end] is the first byte left out. While it is a continuation byte (10xxxxxx) the cut
    // would split a character, so it moves back: with a two-byte character at 255 and 256, end
    // goes from 256 to 255.
    std::size_t end = kMaxNameBytes;
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;  // the start of a character
    utf8 = utf8.substr(0, end);
  }
  // Checked after the cut, so a forbidden character in the part cut off does not cost the whole
  // name.
  return IsPlausibleName(utf8) ? std::string(utf8) : std::string();
}

std::string CallMessageJson(const CallMessage& call) {
  FlatJsonWriter writer;
  writer.String("id", call.id)
      .String("desk", call.desk)
      .Integer("line", call.line)
      .String("number", call.number)
      .String("calldate", call.calldate)
      .String("log", call.log);
  // Tests whether an offset is present, not its value: a known offset of 0 minutes is sent too.
  if (call.utcOffset) writer.Integer("utc_offset", *call.utcOffset);
  if (!call.name.empty()) writer.String("name", call.name);
  return writer.Finish();
}

std::optional<CallMessage> ParseCallMessage(std::string_view payload) {
  // Checked before parsing, so an oversized payload costs no parsing work.
  if (payload.size() > kMaxCallMessageSize) return std::nullopt;
  const auto members = ParseFlatJsonObject(payload);
  if (!members) return std::nullopt;
  CallMessage call;
  if (!TakeString(*members, "id", call.id) || !TakeString(*members, "desk", call.desk) ||
      !TakeString(*members, "number", call.number) || !TakeString(*members, "calldate", call.calldate) ||
      !TakeString(*members, "log", call.log))
    return std::nullopt;
  const JsonMember* line = Find(*members, "line");
  // A whole number 1-4 written plainly: "1.0" or "1e0" is not a line.
  if (line == nullptr || line->kind != JsonKind::Number || line->value.size() != 1 || line->value[0] < '1' ||
      line->value[0] > '4')
    return std::nullopt;
  call.line = line->value[0] - '0';
  if (call.id.empty() || call.desk.empty() || !ParseCallDate(call.calldate)) return std::nullopt;
  if (call.number.empty() || call.number.find('\0') != std::string::npos) return std::nullopt;
  std::size_t characters = 0;
  // DecodeUtf8 moves at past the character it read, so the loop steps by characters and counts
  // them, while size() counts bytes.
  for (std::size_t at = 0; at < call.number.size(); ++characters)
    if (!DecodeUtf8(call.number, at)) return std::nullopt;
  if (characters > kMaxNumberCharacters) return std::nullopt;
  if (const JsonMember* name = Find(*members, "name")) {
    if (name->kind != JsonKind::String) return std::nullopt;
    if (IsPlausibleName(name->value)) call.name = name->value;
  }
  // Unlike a name of the wrong kind, such an offset does not refuse the call, which then counts as
  // having none.
  if (const JsonMember* offset = Find(*members, "utc_offset"); offset != nullptr && offset->kind == JsonKind::Number)
    call.utcOffset = UtcOffsetOf(offset->value);
  return call;
}

bool IsNumberCharacter(char32_t c) {
  if (c < 0x80) {
    const auto ascii = static_cast<char>(c);
    return (ascii >= '0' && ascii <= '9') || (ascii >= 'A' && ascii <= 'Z') || (ascii >= 'a' && ascii <= 'z') ||
           std::string_view(" +*#-().").find(ascii) != std::string_view::npos;
  }
  // The table's bounds are 16 bits wide, so no range could hold a larger value.
  if (c > 0xFFFF) return false;
  // Finds the first range that starts after c; only the one before it can hold c. With ranges
  // 10-20 and 30-40, 25 finds the second, and the first ends at 20, so 25 is refused.
  const auto after = std::upper_bound(std::begin(kLettersAndDigits), std::end(kLettersAndDigits), c,
                                      [](char32_t value, const CodeRange& range) { return value < range.first; });
  return after != std::begin(kLettersAndDigits) && c <= std::prev(after)->last;
}

bool IsPeerNumber(std::string_view number) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < number.size(); ++characters) {
    const std::optional<char32_t> c = DecodeUtf8(number, at);
    if (!c || !IsNumberCharacter(*c)) return false;
  }
  // The loop lets an empty number through, so it is refused here.
  return characters > 0 && characters <= kMaxNumberCharacters;
}

}  // namespace qv590::logger
