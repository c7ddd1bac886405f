/*
 * Translates between the box's text lines and typed messages, and holds the small text helpers
 * this needs. ParseBoxMessage picks the parser by the leading word; that parser splits the rest
 * into words, checks each one and gives up with nullopt at the first that does not fit, so a
 * message is either complete or absent. Encode writes the same layout back. Numbers go through
 * ParseInteger, which applies the caller's range.
 */
#include "protocol.h"

#include <array>
#include <charconv>
#include <cstdlib>

namespace qv590box {
namespace {

// A name's position is its Field's number: FieldName indexes with it and ParseField casts it back.
// The order must therefore follow the enum.
constexpr std::array<std::string_view, 7> kFieldNames = {"callerid", "digits", "collateral", "ring",
                                                         "version",  "id",     "params"};
constexpr std::int32_t kMinParameter = 10;
constexpr std::int32_t kMaxParameter = 255;

// "SET <line> <field> <value>": the value is the rest of the line and may be empty.
std::optional<BoxMessage> ParseStore(std::string_view rest) {
  const auto words = SplitWords(rest);
  if (words.size() < 2) return std::nullopt;
  const auto line = ParseInteger(words[0], 0, 0xFFFF);
  const auto field = ParseField(words[1]);
  if (!line || !field) return std::nullopt;
  // The words are views into rest, so subtracting pointers gives the offset just behind the field
  // name. For "0 callerid 555" that is 10, which leaves " 555".
  const std::size_t valueStart = static_cast<std::size_t>(words[1].data() + words[1].size() - rest.data());
  std::string_view value = rest.substr(valueStart);
  if (!value.empty()) value.remove_prefix(1);  // the one space before the value
  // Only length and characters are checked here; whether a ring or params value makes sense as
  // numbers is left to the user of the message.
  if (value.size() > MaxLength(*field) || !IsPrintableText(value)) return std::nullopt;
  return StoreMessage{static_cast<int>(*line), *field, std::string(value)};
}

std::optional<BoxMessage> ParseEvent(std::string_view rest) {
  const auto words = SplitWords(rest);
  if (words.size() != 3) return std::nullopt;
  const auto line = ParseInteger(words[0], 0, 0xFFFF);
  const auto code = ParseInteger(words[1], 0, 0xFFFF);
  const auto data = ParseInteger(words[2], INT32_MIN, INT32_MAX);
  if (!line || !code || !data) return std::nullopt;
  return EventMessage{static_cast<int>(*line), static_cast<int>(*code), static_cast<std::int32_t>(*data)};
}

struct EncodeVisitor {
  std::string operator()(const StoreMessage& m) const {
    // An empty value leaves a space at the end of the line, which ParseStore reads back as an
    // empty value.
    return "SET " + std::to_string(m.line) + " " + std::string(FieldName(m.field)) + " " + m.value;
  }
  std::string operator()(const EventMessage& m) const {
    return "EVENT " + std::to_string(m.line) + " " + std::to_string(m.code) + " " + std::to_string(m.data);
  }
};

}  // namespace

std::string Encode(const BoxMessage& message) { return std::visit(EncodeVisitor{}, message); }

std::optional<BoxMessage> ParseBoxMessage(std::string_view line) {
  if (line.starts_with("SET ")) return ParseStore(line.substr(4));
  if (line.starts_with("EVENT ")) return ParseEvent(line.substr(6));
  return std::nullopt;
}

std::string_view FieldName(Field field) { return kFieldNames[static_cast<std::size_t>(field)]; }

std::optional<Field> ParseField(std::string_view name) {
  for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
    if (kFieldNames[i] == name) return static_cast<Field>(i);
  }
  return std::nullopt;
}

std::size_t MaxLength(Field field) {
  switch (field) {
    case Field::Version:
    case Field::Id: return kMaxShortText;
    default: return kMaxLongText;
  }
}

// The order of the six values is the format: ParseParameters fills the struct by position, so both
// lists have to change together.
std::string FormatParameters(const DeviceParameters& p) {
  std::string text;
  for (const std::int32_t value : {p.ringOn, p.ringOff, p.hookOn, p.hookOff, p.callerIdOverTime, p.noLineTime}) {
    if (!text.empty()) text += ' ';
    text += std::to_string(value);
  }
  return text;
}

std::optional<DeviceParameters> ParseParameters(std::string_view text) {
  const auto words = SplitWords(text);
  if (words.size() != 6) return std::nullopt;
  std::array<std::int32_t, 6> values{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Any 32-bit number passes; the permitted range is a separate question, answered by
    // ParametersInRange.
    const auto value = ParseInteger(words[i], INT32_MIN, INT32_MAX);
    if (!value) return std::nullopt;
    values[i] = static_cast<std::int32_t>(*value);
  }
  return DeviceParameters{values[0], values[1], values[2], values[3], values[4], values[5]};
}

bool ParametersInRange(const DeviceParameters& p) {
  for (const std::int32_t value : {p.ringOn, p.ringOff, p.hookOn, p.hookOff, p.callerIdOverTime, p.noLineTime}) {
    // Both ends belong to the range: 10 and 255 pass, 9 and 256 do not.
    if (value < kMinParameter || value > kMaxParameter) return false;
  }
  return true;
}

std::string Cat(std::initializer_list<std::string_view> parts) {
  // Adds up the sizes first, so that the text is allocated once, however many parts follow.
  std::size_t size = 0;
  for (const std::string_view part : parts) size += part.size();
  std::string text;
  text.reserve(size);
  for (const std::string_view part : parts) text.append(part);
  return text;
}

std::optional<std::int64_t> ParseInteger(std::string_view text, std::int64_t min, std::int64_t max) {
  if (text.empty() || text.front() == '+') return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "12x" stops at the x and is refused, as is a number too large
  // for 64 bits.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < min || value > max) return std::nullopt;
  return value;
}

// The words point into the caller's text and are valid only as long as it is. Runs of spaces and
// tabs count as one gap, so " a  b " gives "a" and "b", and blank text gives no words.
std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t start = text.find_first_not_of(" \t", position);
    if (start == std::string_view::npos) break;
    const std::size_t end = text.find_first_of(" \t", start);
    words.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    position = end == std::string_view::npos ? text.size() : end;
  }
  return words;
}

bool IsPrintableText(std::string_view text) {
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would fail the test below; the
    // cast lets UTF-8 text through. Tabs and line ends are refused.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

std::optional<std::uint16_t> PortFromEnvironment() {
  const char* text = std::getenv(kPortVariable);
  // Unset and empty both mean the default port; nullopt is kept for a value that is present but
  // not a port.
  if (text == nullptr || *text == '\0') return kDefaultPort;
  const auto port = ParseInteger(text, 1, 65535);
  if (!port) return std::nullopt;
  return static_cast<std::uint16_t>(*port);
}

}  // namespace qv590box
