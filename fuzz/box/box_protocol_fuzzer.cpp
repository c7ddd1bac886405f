// Arbitrary bytes as lines of the box protocol, read by each of its readers: the library's reader of what the
// box sends, the box's reader of what clients send and of library calls, and the readers under them.
// Nothing may crash or read out of bounds; whatever is accepted encodes to a line that reads back as itself, and
// what the box answers a client (its greeting, the journal of its calls) fits one line too.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/printable_text.h"
#include "fuzz/box/box_fuzz_checks.h"
#include "virtual_box/protocol/limits_and_port.h"
#include "virtual_box/protocol/parameters.h"
#include "virtual_box/protocol/text.h"
#include "virtual_box/simulator/box_state.h"

namespace {

using qv590::testing::Require;
namespace box = qv590::box;

void CheckBoxMessage(std::string_view line) {
  const auto message = box::ParseBoxMessage(line);
  if (!message) return;
  Require(box::LineOf(*message) >= 0 && box::LineOf(*message) <= 0xFFFF, "a line index 0-65535");
  if (const auto* text = std::get_if<box::TextMessage>(&*message)) {
    Require(text->text.size() <= box::MaxLength(text->field), "a stored text fits the library's buffer");
    Require(qv590::IsPrintableText(text->text), "a stored text without control characters");
  } else if (const auto* ring = std::get_if<box::RingMessage>(&*message)) {
    Require(ring->rings >= 0, "a ring count not negative");
  } else if (const auto* event = std::get_if<box::EventMessage>(&*message)) {
    Require(event->code >= 0 && event->code <= 0xFFFF, "an event code 0-65535");
  }
  qv590::testing::RequireTravelsIntact(*message, line);
}

// A line the box sends that is no message for the library: its answer to HELLO, a journal line.
template <typename Line, typename Parse>
void RequireFitsAndReadsBack(const Line& sent, Parse parse) {
  const std::string line = box::Encode(sent);
  Require(line.size() <= box::kMaxLineLength, "a line the box sends fits one protocol line");
  Require(parse(line) == sent, "a line the box sends reads back as itself");
}

// What a client sends; a library call is also applied to a box under the name the last HELLO gave, and what the
// box answers and journals must travel too.
void CheckClientMessage(std::string_view line, box::Box& simulated, std::string& exeName) {
  const box::ParsedClientMessage parsed = box::ParseClientMessage(line);
  if (!parsed.message) {
    Require(!parsed.error.empty(), "a refused line says why");
    return;
  }
  qv590::testing::RequireTravelsIntact(*parsed.message, line);
  if (const auto* hello = std::get_if<box::HelloMessage>(&*parsed.message)) {
    exeName = hello->exeName;
    RequireFitsAndReadsBack(box::Greeting(exeName), box::ParseAnswer);
  } else if (const auto* call = std::get_if<box::LibraryCall>(&*parsed.message)) {
    qv590::testing::RequireAllTravelIntact(simulated.RecordCall(exeName, *call));
    RequireFitsAndReadsBack(box::DataLine{simulated.Journal().back()}, box::ParseDataLine);
  }
}

void CheckParameters(std::string_view line) {
  const auto parameters = box::ParseParameters(box::SplitWords(line));
  if (!parameters) return;
  const auto again = box::ParseParameters(box::SplitWords(box::FormatParameters(*parameters)));
  Require(again.has_value(), "printed parameters are read back");
  Require(box::SameParameters(*parameters, *again), "printed parameters read back as themselves");
}

void CheckWords(std::string_view line) {
  for (const std::string_view word : box::SplitWords(line)) {
    Require(!word.empty(), "a word is never empty");
    Require(word.data() >= line.data() && word.data() + word.size() <= line.data() + line.size(),
            "a word lies inside its line");
    Require(word.find_first_of(" \t") == std::string_view::npos, "a word holds no blank");
    const auto value = box::ParseInteger(word, INT32_MIN, INT32_MAX);
    if (!value) continue;
    Require(*value >= INT32_MIN && *value <= INT32_MAX, "an integer within its range");
    Require(box::ParseInteger(std::to_string(*value), INT32_MIN, INT32_MAX) == value,
            "a printed integer reads back as itself");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  box::Box simulated;
  std::string exeName = "Ringbook.exe";
  qv590::testing::ForEachLine(data, size, [&simulated, &exeName](std::string_view line) {
    CheckBoxMessage(line);
    CheckClientMessage(line, simulated, exeName);
    CheckParameters(line);
    CheckWords(line);
  });
  Require(simulated.Journal().size() <= box::Box::kJournalLimit, "the journal stays bounded");
  return 0;
}
