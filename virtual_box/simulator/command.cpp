/*
 * Turns one typed line into a Command by looking its first word up in a table that pairs each verb
 * with a pattern of argument letters. ParseCommand checks the number of words against the pattern,
 * then hands each word to ReadArgument, which checks it and stores it in the field its letter
 * stands for. The first failure ends the parse with an error text and no command, so a half-filled
 * Command does not get out. The help text is built from the same table, and no state is kept
 * between calls.
 */
#include "virtual_box/simulator/command.h"

#include <array>
#include <cstdint>

#include "base/hex_digits.h"
#include "base/printable_text.h"
#include "virtual_box/protocol/limits_and_port.h"
#include "virtual_box/protocol/text.h"

namespace qv590::box {
namespace {

// Argument kinds, one letter each in a syntax pattern:
//   L line 1-4   I raw line index   C event code   D event data   S seconds   N flood count
//   T long text  t short text  F file path: the rest of the line, blanks included
struct Syntax {
  std::string_view name;
  Verb verb;
  // One letter per argument word, in typing order, so its length is also the required argument
  // count; F alone may span several words.
  std::string_view pattern;
  // The syntax, at least two blanks, then the description. ParseCommand cuts its usage error at
  // the first double blank, so the syntax part must use single blanks.
  std::string_view usage;
};

// The size must equal the number of rows: extra rows do not compile, and missing ones leave empty
// rows that print as blank lines in the help. The first row with a matching name is used, so names
// must differ.
constexpr std::array<Syntax, 22> kSyntax = {{
    {"call", Verb::Call, "LT", "call LINE NUMBER      incoming call: first ring, then the caller ID"},
    {"ring", Verb::Ring, "L", "ring LINE             the next ring (on an idle line: a call without caller ID)"},
    {"answer", Verb::Answer, "L", "answer LINE           hook off (answers a ringing line, else dials out)"},
    {"hangup", Verb::Hangup, "L", "hangup LINE           hook on"},
    {"missed", Verb::Missed, "L", "missed LINE           ringing stops unanswered"},
    {"digits", Verb::Digits, "LT", "digits LINE DIGITS    digits dialled on the line's telephone"},
    {"collateral", Verb::Collateral, "LT", "collateral LINE DIGITS  digits dialled on the collateral telephone"},
    {"talk", Verb::Talk, "LS", "talk LINE SECONDS     talk time of the current call"},
    {"noline", Verb::NoLine, "L", "noline LINE           the line is disconnected"},
    {"unit", Verb::Unit, "Ltt", "unit LINE VERSION ID  the unit's firmware version and identifier"},
    {"unplug", Verb::Unplug, "", "unplug                the box leaves the USB bus"},
    {"plug", Verb::Plug, "", "plug                  the box comes back"},
    {"disconnect", Verb::Disconnect, "",
     "disconnect            the programs' connections drop; they are refused until connect"},
    {"connect", Verb::Connect, "", "connect               the programs may connect again"},
    {"event", Verb::RawEvent, "ICD", "event INDEX CODE DATA  any event, raw 0-based line index"},
    {"flood", Verb::Flood, "ICN", "flood INDEX CODE COUNT  COUNT raw events at once, data 0 to COUNT-1"},
    {"callerid", Verb::CallerId, "IT", "callerid INDEX NUMBER  store a caller ID without events"},
    {"journal", Verb::Journal, "", "journal               the library calls the programs made"},
    {"status", Verb::Status, "", "status                the state of the lines and the box"},
    {"programs", Verb::Programs, "", "programs              the programs whose library is connected now"},
    {"vanish", Verb::Vanish, "",
     "vanish                the box closes its port and every connection; the process stays, serving nothing"},
    {"play", Verb::Play, "F", "play FILE             play a scenario file (the rest of the line is the path)"},
}};

std::string Quoted(std::string_view text) { return Cat({"'", text, "'"}); }

// Names the first control character of a text argument, which could not travel in one protocol line or show
// in a program's cell; empty when there is none.
std::string ControlCharacterError(std::string_view what, std::string_view text) {
  const std::size_t at = FirstControlCharacter(text);
  if (at == std::string_view::npos) return {};
  // Unsigned, so that the shift below gives 0-15 whatever the byte; a negative char would index
  // outside the digit table.
  const auto byte = static_cast<unsigned char>(text[at]);
  // Byte 0x1B gives the digits 1 and B, shown as 0x1B. The array has no terminating null, so its
  // length is passed along with it.
  const char code[] = {'0', 'x', kUpperHexDigits[byte >> 4], kUpperHexDigits[byte & 0xF]};
  return Cat({what, " with control characters: byte ", std::to_string(at + 1), " is ",
              std::string_view(code, sizeof code), "; only printable text is accepted"});
}

// Reads one argument into the command; returns an error text, empty on success.
std::string ReadArgument(char kind, std::string_view word, Command& command) {
  switch (kind) {
    case 'L': {
      const auto line = ParseInteger(word, 1, 4);
      if (!line) return Cat({"line must be 1-4, got ", Quoted(word)});
      // Stored 0-based: "2" becomes 1, ready to index the box's array of four lines.
      command.line = static_cast<int>(*line) - 1;
      return {};
    }
    case 'I': {
      const auto index = ParseInteger(word, 0, 0xFFFF);
      if (!index) return Cat({"line index must be 0-65535, got ", Quoted(word)});
      // Kept as typed and not limited to the four lines, so it must be range-checked before it is
      // used as an index into them.
      command.line = static_cast<int>(*index);
      return {};
    }
    case 'C': {
      const auto code = ParseInteger(word, 0, 0xFFFF);
      if (!code) return Cat({"event code must be 0-65535, got ", Quoted(word)});
      command.code = static_cast<int>(*code);
      return {};
    }
    case 'D': {
      const auto data = ParseInteger(word, INT32_MIN, INT32_MAX);
      if (!data) return Cat({"event data must be a 32-bit integer, got ", Quoted(word)});
      // D, S and N all store into integer, so a pattern can hold just one of the three.
      command.integer = *data;
      return {};
    }
    case 'S': {
      const auto seconds = ParseInteger(word, 0, INT32_MAX);
      if (!seconds) return Cat({"seconds must be 0-2147483647, got ", Quoted(word)});
      command.integer = *seconds;
      return {};
    }
    case 'N': {
      const auto count = ParseInteger(word, 1, kMaxFlood);
      if (!count) return Cat({"count must be 1-", std::to_string(kMaxFlood), ", got ", Quoted(word)});
      command.integer = *count;
      return {};
    }
    default: {
      // T and t share this branch and differ only in the limit, which counts bytes, not
      // characters. F does not come here, as ParseCommand handles it by itself.
      const std::size_t limit = kind == 'T' ? kMaxLongText : kMaxShortText;
      if (word.size() > limit) return Cat({"text longer than ", std::to_string(limit), " bytes"});
      if (std::string error = ControlCharacterError("text", word); !error.empty()) return error;
      // Words are never empty, so the first text argument fills text and a second one unitId.
      (command.text.empty() ? command.text : command.unitId) = std::string(word);
      return {};
    }
  }
}

}  // namespace

ParsedCommand ParseCommand(std::string_view text) {
  const auto words = SplitWords(text);
  // Must come before the loop, which reads words[0].
  if (words.empty()) return {std::nullopt, "empty command"};
  for (const Syntax& syntax : kSyntax) {
    // The match is exact, case included: "Call" is an unknown command.
    if (syntax.name != words[0]) continue;
    // A path with blanks splits into several words, so F needs one word or more: "play my
    // file.txt" has two argument words against a pattern of length one and still passes.
    const bool restOfLine = syntax.pattern == "F" && words.size() >= 2;
    // "call 2" has one argument word where "LT" wants two, so the answer is "usage: call LINE
    // NUMBER".
    if (words.size() - 1 != syntax.pattern.size() && !restOfLine) {
      return {std::nullopt, Cat({"usage: ", syntax.usage.substr(0, syntax.usage.find("  "))})};
    }
    Command command;
    command.verb = syntax.verb;
    if (syntax.pattern == "F") {
      // Paths may hold blanks: take everything after the command word.
      const std::size_t start = static_cast<std::size_t>(words[1].data() - text.data());
      // Drops blanks at the end but keeps those inside: for "play my file.txt " start is 5 and end
      // is 16, which leaves "my file.txt".
      const std::size_t end = text.find_last_not_of(" \t\r") + 1;
      command.text = std::string(text.substr(start, end - start));
      // No longer than a line of the protocol that carries it to the box.
      if (command.text.size() > kMaxLineLength) {
        return {std::nullopt, Cat({syntax.name, ": file path longer than ", std::to_string(kMaxLineLength), " bytes"})};
      }
      if (std::string error = ControlCharacterError("file path", command.text); !error.empty()) {
        return {std::nullopt, Cat({syntax.name, ": ", error})};
      }
      return {command, {}};
    }
    // words[0] is the command itself, so letter i belongs to word i + 1; the count check above
    // keeps that index in range. For "call 2 5559876", L reads "2" and T reads "5559876".
    for (std::size_t i = 0; i < syntax.pattern.size(); ++i) {
      std::string error = ReadArgument(syntax.pattern[i], words[i + 1], command);
      if (!error.empty()) return {std::nullopt, Cat({syntax.name, ": ", error})};
    }
    return {command, {}};
  }
  return {std::nullopt, Cat({"unknown command ", Quoted(words[0])})};
}

std::string CommandUsage() {
  std::string usage;
  for (const Syntax& syntax : kSyntax) usage += Cat({"  ", syntax.usage, "\n"});
  return usage;
}

}  // namespace qv590::box
