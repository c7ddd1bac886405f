// Arbitrary bytes as lines of the box protocol, read by each of its readers: the library's reader of box
// messages, the box's reader of library calls, and the number and parameter readers under them.
// Nothing may crash or read out of bounds; whatever is accepted prints back to a line that reads the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "box_fuzz_checks.h"
#include "virtual_box/box_state.h"

namespace {

using box_fuzz::Require;

constexpr std::size_t kMostLinesRun = 64;

void CheckBoxMessage(std::string_view line) {
  const auto message = qv590box::ParseBoxMessage(line);
  if (!message) return;
  if (const auto* store = std::get_if<qv590box::StoreMessage>(&*message)) {
    Require(store->line >= 0 && store->line <= 0xFFFF, "a stored value's line index 0-65535");
    Require(store->value.size() <= qv590box::MaxLength(store->field), "a stored value fits the library's buffer");
    Require(qv590box::IsPrintableText(store->value), "a stored value without control characters");
  } else {
    const auto& event = std::get<qv590box::EventMessage>(*message);
    Require(event.line >= 0 && event.line <= 0xFFFF, "an event's line index 0-65535");
    Require(event.code >= 0 && event.code <= 0xFFFF, "an event code 0-65535");
  }
  box_fuzz::RequireTravelsIntact(*message);
}

void CheckParameters(std::string_view line) {
  const auto parameters = qv590box::ParseParameters(line);
  if (!parameters) return;
  const auto again = qv590box::ParseParameters(qv590box::FormatParameters(*parameters));
  Require(again.has_value(), "printed parameters are read back");
  const auto& a = *parameters;
  const auto& b = *again;
  Require(a.ringOn == b.ringOn && a.ringOff == b.ringOff && a.hookOn == b.hookOn && a.hookOff == b.hookOff &&
              a.callerIdOverTime == b.callerIdOverTime && a.noLineTime == b.noLineTime,
          "printed parameters read back as themselves");
}

void CheckWords(std::string_view line) {
  for (const std::string_view word : qv590box::SplitWords(line)) {
    Require(!word.empty(), "a word is never empty");
    Require(word.data() >= line.data() && word.data() + word.size() <= line.data() + line.size(),
            "a word lies inside its line");
    Require(word.find_first_of(" \t") == std::string_view::npos, "a word holds no blank");
    const auto value = qv590box::ParseInteger(word, INT32_MIN, INT32_MAX);
    if (!value) continue;
    Require(*value >= INT32_MIN && *value <= INT32_MAX, "an integer within its range");
    Require(qv590box::ParseInteger(std::to_string(*value), INT32_MIN, INT32_MAX) == value,
            "a printed integer reads back as itself");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  qv590box::Box box;
  std::size_t run = 0;
  for (const std::string_view line : box_fuzz::SplitLines(bytes)) {
    if (++run > kMostLinesRun) break;
    CheckBoxMessage(line);
    CheckParameters(line);
    CheckWords(line);
    // The box reads what follows "CALL " from a library client.
    const qv590box::CallOutcome outcome = box.RecordCall("Ringbook.exe", line);
    if (!outcome.ok) Require(!outcome.error.empty(), "a refused call says why");
    box_fuzz::RequireAllTravelIntact(outcome.reply);
  }
  Require(box.Journal().size() <= qv590box::Box::kJournalLimit, "the journal stays bounded");
  return 0;
}
