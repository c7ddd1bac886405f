// Arbitrary bytes as the box's user commands, one a line, each run on one simulated box when accepted.
// Nothing may crash or read out of bounds; an accepted command holds only values its verb allows, a refused
// one says why, and every message the box then sends reads back as itself at the library's end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/box/box_fuzz_checks.h"
#include "base/printable_text.h"
#include "virtual_box/protocol/text.h"
#include "virtual_box/protocol/wire.h"
#include "virtual_box/simulator/box_state.h"
#include "virtual_box/simulator/command.h"

namespace {

using qv590::testing::Require;
namespace box = qv590::box;
using box::Command;
using box::Verb;

// A flood of many events says nothing new about the messages and only slows the search down.
constexpr std::int64_t kLargestFloodRun = 64;

bool TakesUserLine(Verb verb) {
  switch (verb) {
    case Verb::Call:
    case Verb::Ring:
    case Verb::Answer:
    case Verb::Hangup:
    case Verb::Missed:
    case Verb::Digits:
    case Verb::Collateral:
    case Verb::Talk:
    case Verb::NoLine:
    case Verb::Unit: return true;
    default: return false;
  }
}

void RequireText(const std::string& text, std::size_t limit) {
  Require(text.size() <= limit, "a text argument within its length");
  Require(qv590::IsPrintableText(text), "a text argument without control characters");
  Require(text.find(' ') == std::string::npos && text.find('\t') == std::string::npos, "a text argument is one word");
}

void RequireWithinLimits(const Command& command) {
  if (TakesUserLine(command.verb)) {
    Require(command.line >= 0 && command.line <= 3, "a user's line 1-4 held as index 0-3");
  } else {
    Require(command.line >= 0 && command.line <= 0xFFFF, "a raw line index 0-65535");
  }
  Require(command.code >= 0 && command.code <= 0xFFFF, "an event code 0-65535");
  Require(command.number >= INT32_MIN && command.number <= INT32_MAX, "a number within 32 bits");
  if (command.verb == Verb::Flood) Require(command.number >= 1 && command.number <= box::kMaxFlood, "flood count");
  if (command.verb == Verb::Talk) Require(command.number >= 0, "talk seconds not negative");
  if (command.verb == Verb::Play) {
    // A file path is the rest of the line: blanks allowed, control characters not.
    Require(!command.text.empty() && command.text.size() <= box::kMaxLineLength, "a path within one line");
    Require(qv590::IsPrintableText(command.text), "a path without control characters");
  } else {
    RequireText(command.text, box::kMaxLongText);
  }
  RequireText(command.text2, box::kMaxShortText);
  if (command.verb == Verb::Unit) RequireText(command.text, box::kMaxShortText);
}

void RequireOneLineEach(const box::Outcome& outcome) {
  Require(outcome.message.find('\n') == std::string::npos, "an answer is one line");
  for (const std::string& line : outcome.data) Require(line.find('\n') == std::string::npos, "a data line is one line");
  qv590::testing::RequireAllTravelIntact(outcome.broadcast);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  box::Box simulated;
  qv590::testing::ForEachLine(data, size, [&simulated](std::string_view line) {
    const box::ParsedCommand parsed = box::ParseCommand(line);
    if (!parsed.command) {
      Require(!parsed.error.empty(), "a refused command says why");
      return;
    }
    const Command& command = *parsed.command;
    RequireWithinLimits(command);
    if (command.verb == Verb::Flood && command.number > kLargestFloodRun) return;
    RequireOneLineEach(simulated.Execute(command));
  });
  qv590::testing::RequireAllTravelIntact(simulated.UnitsOnline());
  return 0;
}
