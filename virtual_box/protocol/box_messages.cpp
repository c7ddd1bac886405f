/*
 * Turns the box's messages into protocol lines and back. Encoding visits the variant and writes
 * one line; parsing looks at the leading word, splits and range-checks the rest, and gives nullopt
 * for whatever does not fit. The two directions share the name constants but spell out the layout
 * separately, so a change of layout has to be made in both. Answers and listing lines have encoder
 * and parser pairs of their own, and ParseBoxMessage gives nullopt for them.
 */
#include "virtual_box/protocol/box_messages.h"

#include <array>
#include <span>
#include <vector>

#include "base/decimal_text.h"
#include "base/printable_text.h"
#include "virtual_box/protocol/limits_and_port.h"
#include "virtual_box/protocol/parameters.h"
#include "virtual_box/protocol/text.h"

namespace qv590::box {
namespace {

// Indexed by the numeric value of Field in both directions: FieldName uses the enumerator as the
// index and ParseField casts the index back. The order must stay that of the enum, CallerId at 0
// to Id at 4.
constexpr std::array<std::string_view, 5> kFieldNames = {"callerid", "digits", "collateral", "version", "id"};
constexpr std::string_view kRingName = "ring";
constexpr std::string_view kParametersName = "params";

std::optional<Field> ParseField(std::string_view name) {
  for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
    if (kFieldNames[i] == name) return static_cast<Field>(i);
  }
  return std::nullopt;
}

// "SET <line> <name> <value>": the value is the rest of the line and may be empty.
std::optional<BoxMessage> ParseStore(std::string_view rest) {
  const auto words = SplitWords(rest);
  if (words.size() < 2) return std::nullopt;
  const auto line = ParseInteger(words[0], 0, 0xFFFF);
  if (!line) return std::nullopt;
  const int index = static_cast<int>(*line);
  // The words point into rest, so pointer subtraction gives the offset just past the name. In "0
  // digits 12 34" the name starts at 2 and is 6 long, so the value starts at 8 and keeps its inner
  // space.
  const std::size_t valueStart = static_cast<std::size_t>(words[1].data() + words[1].size() - rest.data());
  if (words[1] == kRingName) {
    // Exactly three words: "0 ring" and "0 ring 1 2" are both refused, as is a negative count.
    const auto rings = words.size() == 3 ? ParseInteger(words[2], 0, INT32_MAX) : std::nullopt;
    if (!rings) return std::nullopt;
    return RingMessage{index, static_cast<std::int32_t>(*rings)};
  }
  if (words[1] == kParametersName) {
    const auto parameters = ParseParameters(std::span(words).subspan(2));
    if (!parameters) return std::nullopt;
    return ParametersMessage{index, *parameters};
  }
  // Ring and params are handled above because they are not in kFieldNames; here they would be
  // refused as unknown.
  const auto field = ParseField(words[1]);
  if (!field) return std::nullopt;
  std::string_view text = rest.substr(valueStart);
  // With nothing after the name the view is empty, and remove_prefix on it would be undefined.
  // Only one space goes; further ones belong to the text.
  if (!text.empty()) text.remove_prefix(1);  // the one space before the text
  if (text.size() > MaxLength(*field) || !IsPrintableText(text)) return std::nullopt;
  return TextMessage{index, *field, std::string(text)};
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

// "SET <line> <name> "
std::string StorePrefix(int line, std::string_view name) {
  std::string text = "SET ";
  AppendDecimal(text, line);
  text += ' ';
  text.append(name);
  text += ' ';
  return text;
}

// One overload for each alternative of BoxMessage; std::visit does not compile if one is missing.
struct Encoder {
  std::string operator()(const TextMessage& m) const {
    std::string text = StorePrefix(m.line, FieldName(m.field));
    text += m.text;
    return text;
  }
  std::string operator()(const RingMessage& m) const {
    std::string text = StorePrefix(m.line, kRingName);
    AppendDecimal(text, m.rings);
    return text;
  }
  std::string operator()(const ParametersMessage& m) const {
    std::string text = StorePrefix(m.line, kParametersName);
    AppendParameters(text, m.parameters);
    return text;
  }
  std::string operator()(const EventMessage& m) const {
    std::string text = "EVENT ";
    AppendDecimal(text, m.line);
    text += ' ';
    AppendDecimal(text, m.code);
    text += ' ';
    AppendDecimal(text, m.data);
    return text;
  }
};

// The text after "<word> " when the line is that word with or without text.
std::optional<std::string_view> After(std::string_view line, std::string_view word) {
  // For the word "OK", the line "OK" gives an empty text, "OK hello" gives "hello", and "OKAY"
  // gives nullopt because no space follows the word.
  if (!line.starts_with(word)) return std::nullopt;
  const std::string_view rest = line.substr(word.size());
  if (rest.empty()) return rest;
  if (rest.front() != ' ') return std::nullopt;
  return rest.substr(1);
}

}  // namespace

bool operator==(const ParametersMessage& a, const ParametersMessage& b) {
  return a.line == b.line && SameParameters(a.parameters, b.parameters);
}

std::string Encode(const BoxMessage& message) { return std::visit(Encoder{}, message); }

std::optional<BoxMessage> ParseBoxMessage(std::string_view line) {
  // The space is part of the test, so a bare "SET" is no message; 4 and 6 are the prefix lengths
  // with that space.
  if (line.starts_with("SET ")) return ParseStore(line.substr(4));
  if (line.starts_with("EVENT ")) return ParseEvent(line.substr(6));
  return std::nullopt;
}

int LineOf(const BoxMessage& message) {
  return std::visit([](const auto& m) { return m.line; }, message);
}

std::string_view FieldName(Field field) { return kFieldNames[static_cast<std::size_t>(field)]; }

// Counted in bytes. ParseStore refuses a longer text as a whole instead of cutting it.
std::size_t MaxLength(Field field) {
  switch (field) {
    case Field::Version:
    case Field::Id: return kMaxShortText;
    default: return kMaxLongText;
  }
}

std::string Encode(const Answer& answer) { return Cat({answer.ok ? "OK " : "ERR ", answer.text}); }

std::optional<Answer> ParseAnswer(std::string_view line) {
  // The condition tests whether the optional holds a value, not whether the text is empty, so a
  // plain "OK" is still an answer.
  if (const auto text = After(line, "OK")) return Answer{true, std::string(*text)};
  if (const auto text = After(line, "ERR")) return Answer{false, std::string(*text)};
  return std::nullopt;
}

Answer Greeting(std::string_view exeName) { return Answer{true, Cat({"hello ", exeName})}; }

std::string Encode(const DataLine& data) { return Cat({"DATA ", data.text}); }

std::optional<DataLine> ParseDataLine(std::string_view line) {
  if (!line.starts_with("DATA ")) return std::nullopt;
  return DataLine{std::string(line.substr(5))};
}

}  // namespace qv590::box
