/*
 * Writes library calls as text, reads them back, and decides which of their values the box acts
 * on. An operation's entry in kOperations gives its Arguments kind, and that kind steers writing,
 * reading and comparing alike, so a new kind has to be considered in each of those switches.
 * Reading checks only form and integer width; ranges are left to ValuesAccepted, so a call can
 * parse well and still not be accepted.
 */
#include "virtual_box/protocol/library_call.h"

#include <charconv>
#include <span>
#include <vector>

#include "base/decimal_text.h"
#include "base/hex_digits.h"
#include "virtual_box/protocol/parameters.h"
#include "virtual_box/protocol/text.h"

namespace qv590::box {
namespace {

constexpr int kMinLedMode = 1;
constexpr int kMaxLedMode = 10;
constexpr std::string_view kResultArrow = "->";

// "0x1234a"
std::optional<std::uint64_t> ParseWindow(std::string_view text) {
  if (!text.starts_with("0x")) return std::nullopt;
  return ParseHex(text.substr(2));
}

std::optional<std::int32_t> ParseInt32(std::string_view text) {
  const auto value = ParseInteger(text, INT32_MIN, INT32_MAX);
  if (!value) return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

// How many words follow the operation's name.
constexpr std::size_t WordCount(Arguments arguments) {
  // ReadArguments indexes the words relying on these counts alone, so each must cover the highest
  // index used there. The default of 1 serves Window, Line and Value.
  switch (arguments) {
    case Arguments::None: return 0;
    case Arguments::LineValue: return 2;
    case Arguments::LineParameters: return 9;  // line, six parameters, "->", result
    default: return 1;
  }
}

// Lets reads be chained with &&: the first missing value ends the chain and leaves its target
// unchanged. Members read before it stay filled, but ParseCall then drops the whole call.
template <typename T>
bool Take(std::optional<T> value, T& into) {
  if (!value) return false;
  into = *value;
  return true;
}

// The words after the name, read as the operation's arguments; false when they do not fit.
bool ReadArguments(std::span<const std::string_view> words, LibraryCall& call) {
  const Arguments arguments = Info(call.operation).arguments;
  if (words.size() != WordCount(arguments)) return false;
  switch (arguments) {
    case Arguments::None: return true;
    case Arguments::Window: return Take(ParseWindow(words[0]), call.window);
    case Arguments::Line: return Take(ParseInt32(words[0]), call.line);
    case Arguments::LineValue: return Take(ParseInt32(words[0]), call.line) && Take(ParseInt32(words[1]), call.value);
    case Arguments::Value: return Take(ParseInt32(words[0]), call.value);
    case Arguments::LineParameters:
      // For "0 10 20 30 40 50 60 -> 1", word 0 is the line, words 1 to 6 are the parameters, word
      // 7 is the arrow and word 8 the result.
      return Take(ParseInt32(words[0]), call.line) && Take(ParseParameters(words.subspan(1, 6)), call.parameters) &&
             words[7] == kResultArrow && Take(ParseInt32(words[8]), call.result);
  }
  return false;
}

}  // namespace

std::optional<Operation> FindOperation(std::string_view name) {
  for (std::size_t i = 0; i < kOperations.size(); ++i) {
    // The index is the enumerator because Operation and kOperations are generated from the same
    // list. The names carry the "QV590_" prefix, so "SetLED" alone is not found.
    if (kOperations[i].name == name) return static_cast<Operation>(i);
  }
  return std::nullopt;
}

bool operator==(const LibraryCall& a, const LibraryCall& b) {
  if (a.operation != b.operation) return false;
  // Members that the kind does not name are ignored, so two calls of kind None are equal even if
  // their line or value differ.
  switch (Info(a.operation).arguments) {
    case Arguments::None: return true;
    case Arguments::Window: return a.window == b.window;
    case Arguments::Line: return a.line == b.line;
    case Arguments::LineValue: return a.line == b.line && a.value == b.value;
    case Arguments::Value: return a.value == b.value;
    case Arguments::LineParameters:
      return a.line == b.line && SameParameters(a.parameters, b.parameters) && a.result == b.result;
  }
  return false;
}

bool IsLine(std::int32_t line) { return line >= 0 && line < qv590::kLineCount; }

bool ValuesAccepted(const LibraryCall& call) {
  switch (call.operation) {
    case Operation::ReadParameter: return IsLine(call.line);
    case Operation::SetParameter: return IsLine(call.line) && ParametersInRange(call.parameters);
    case Operation::SetLED: return IsLine(call.line) && call.value >= kMinLedMode && call.value <= kMaxLedMode;
    case Operation::SetBusy: return IsLine(call.line) && (call.value == 0 || call.value == 1);
    default: return true;
  }
}

void AppendCall(std::string& text, const LibraryCall& call) {
  const OperationInfo& info = Info(call.operation);
  // Puts the space before the number, so a line never ends in one. AppendParameters writes no
  // space at its ends, hence the explicit ones around it below.
  const auto number = [&text](std::int64_t value) {
    text += ' ';
    AppendDecimal(text, value);
  };
  text.append(info.name);
  switch (info.arguments) {
    case Arguments::None: break;
    case Arguments::Window:
      text += " 0x";
      AppendHex(text, call.window);
      break;
    case Arguments::Line: number(call.line); break;
    case Arguments::LineValue:
      number(call.line);
      number(call.value);
      break;
    case Arguments::Value: number(call.value); break;
    case Arguments::LineParameters:
      number(call.line);
      text += ' ';
      AppendParameters(text, call.parameters);
      text += " -> ";
      AppendDecimal(text, call.result);
      break;
  }
}

ParsedCall ParseCall(std::string_view text) {
  const std::vector<std::string_view> words = SplitWords(text);
  // Empty or blank text yields no words, so this is tested before words[0] is read.
  const auto operation = words.empty() ? std::nullopt : FindOperation(words[0]);
  if (!operation) return {std::nullopt, "unknown library function"};
  LibraryCall call;
  call.operation = *operation;
  // A wrong number of words and an unreadable word give the same error: "QV590_SetLED 0" answers
  // "bad arguments to QV590_SetLED".
  if (!ReadArguments(std::span(words).subspan(1), call)) return {std::nullopt, Cat({"bad arguments to ", words[0]})};
  return {call, {}};
}

}  // namespace qv590::box
