// Any bytes as an outcome or a done message from another desk. What is read stays within the limits and writes
// back as a message that reads as the same; nothing else is read.
#include <cstdint>
#include <string>

#include "fuzz/require.h"
#include "logger/desk/office_messages.h"

namespace {

using namespace qv590::logger;
using qv590::testing::Require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (const std::optional<OutcomeMessage> outcome = ParseOutcomeMessage(bytes)) {
    Require(size <= kMaxOfficeMessageSize && !outcome->id.empty() && outcome->id.size() <= kMaxOfficeIdBytes);
    Require(outcome->line >= 1 && outcome->line <= 4 && outcome->talk <= kMaxOfficeTalkSeconds);
    Require(outcome->talk < 0 || outcome->outcome == "ended");
    const std::optional<OutcomeMessage> back = ParseOutcomeMessage(OutcomeJson(*outcome));
    Require(back && back->id == outcome->id && back->desk == outcome->desk && back->line == outcome->line &&
            back->outcome == outcome->outcome && back->time == outcome->time && back->talk == outcome->talk);
  }
  if (const std::optional<DoneMessage> done = ParseDoneMessage(bytes)) {
    Require(!done->by.empty() && done->by.size() <= kMaxOfficeDeskBytes && done->time.size() == 14);
    const std::optional<DoneMessage> back = ParseDoneMessage(DoneJson(*done));
    Require(back && back->id == done->id && back->desk == done->desk && back->by == done->by &&
            back->time == done->time);
  }
  return 0;
}
