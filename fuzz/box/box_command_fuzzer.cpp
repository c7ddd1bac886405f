// Arbitrary bytes as the box's user commands, one a line, each run on one simulated box when accepted.
// Nothing may crash or read out of bounds; an accepted command holds only values its verb allows, a refused
// one says why, and every message the box then sends reads back as itself at the library's end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/printable_text.h"
#include "fuzz/box/box_fuzz_checks.h"
#include "virtual_box/protocol/limits_and_port.h"
#include "virtual_box/protocol/text.h"
#include "virtual_box/simulator/box_state.h"
#include "virtual_box/simulator/command.h"
#include "virtual_box/simulator/scenario_file.h"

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

// What the box would open for a play: a file inside its folder, by a name no platform reads as something else.
void RequireInsideFolder(const std::string& requested) {
  for (const std::string_view folder : {std::string_view("C:\\QV590\\scenarios"), std::string_view("/srv/scenarios")}) {
    const box::ScenarioPath checked = box::CheckScenarioPath(folder, requested);
    Require(checked.path.empty() != checked.error.empty(), "a path is taken or refused with a reason");
    if (checked.path.empty()) continue;
    Require(checked.path.size() > folder.size() + 1 && checked.path.compare(0, folder.size(), folder) == 0,
            "a taken path lies in the folder");
    const std::string_view rest = std::string_view(checked.path).substr(folder.size());
    Require(rest.find(':') == std::string_view::npos, "no drive, stream or device after the folder");
    std::size_t start = 1;
    for (std::size_t i = 1; i <= rest.size(); ++i) {
      if (i < rest.size() && rest[i] != '/' && rest[i] != '\\') continue;
      const std::string_view part = rest.substr(start, i - start);
      Require(!part.empty() && part != "." && part != "..", "every part names something");
      Require(part.back() != '.' && part.back() != ' ', "no part Windows would cut");
      start = i + 1;
    }
  }
}

void RequireWithinLimits(const Command& command) {
  if (TakesUserLine(command.verb)) {
    Require(command.line >= 0 && command.line <= 3, "a user's line 1-4 held as index 0-3");
  } else {
    Require(command.line >= 0 && command.line <= 0xFFFF, "a raw line index 0-65535");
  }
  Require(command.code >= 0 && command.code <= 0xFFFF, "an event code 0-65535");
  Require(command.integer >= INT32_MIN && command.integer <= INT32_MAX, "a number within 32 bits");
  if (command.verb == Verb::Flood) Require(command.integer >= 1 && command.integer <= box::kMaxFlood, "flood count");
  if (command.verb == Verb::Talk) Require(command.integer >= 0, "talk seconds not negative");
  if (command.verb == Verb::Play) {
    // A file path is the rest of the line: blanks allowed, control characters not.
    Require(!command.text.empty() && command.text.size() <= box::kMaxLineLength, "a path within one line");
    Require(qv590::IsPrintableText(command.text), "a path without control characters");
    RequireInsideFolder(command.text);
  } else {
    RequireText(command.text, box::kMaxLongText);
  }
  RequireText(command.unitId, box::kMaxShortText);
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
    if (command.verb == Verb::Flood && command.integer > kLargestFloodRun) return;
    RequireOneLineEach(simulated.Execute(command));
  });
  qv590::testing::RequireAllTravelIntact(simulated.UnitsOnline());
  return 0;
}
