// Any bytes as an outcome, a done message or a recent call from another desk, and as a recent call's topic. What is
// read stays within the limits and writes back as a message that reads as the same; nothing else is read.
#include <cstdint>
#include <string>

#include "fuzz/require.h"
#include "logger/desk/call_message.h"
#include "logger/desk/office_messages.h"

namespace {

using namespace qv590::logger;
using qv590::testing::Require;

}  // namespace

// The three message parsers and the topic reader each get the whole input on their own, so one
// input may pass several of them or none. What a parser accepts is written out by its matching
// writer and parsed again, then compared member by member, since the spelling of the JSON may
// differ from the input's.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (const std::optional<OutcomeMessage> outcome = ParseOutcomeMessage(bytes)) {
    Require(size <= kMaxOfficeMessageSize && !outcome->id.empty() && outcome->id.size() <= kMaxOfficeIdBytes);
    Require(outcome->line >= 1 && outcome->line <= 4 && outcome->talk <= kMaxOfficeTalkSeconds);
    // A talk time of zero or more may only come with the outcome "ended"; a negative one passes
    // with any outcome, as the line above sets no lower bound.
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
  if (const std::optional<RecentMessage> recent = ParseRecentMessage(bytes)) {
    Require(size <= kMaxOfficeMessageSize && !recent->id.empty() && recent->id.size() <= kMaxOfficeIdBytes);
    Require(!recent->desk.empty() && recent->desk.size() <= kMaxOfficeDeskBytes && recent->time.size() == 14);
    Require(recent->line >= 1 && recent->line <= 4 && recent->talk <= kMaxOfficeTalkSeconds);
    // A recent call may lack a number, but one that is there must pass the peer number rule.
    Require(recent->number.empty() || IsPeerNumber(recent->number));
    Require(recent->name.size() <= kMaxOfficeNameBytes && recent->doneBy.size() <= kMaxOfficeDeskBytes);
    Require(recent->outcome.empty() || recent->outcome == "answered" || recent->outcome == "missed");
    const std::optional<RecentMessage> back = ParseRecentMessage(RecentJson(*recent));
    Require(back && back->id == recent->id && back->desk == recent->desk && back->line == recent->line &&
            back->number == recent->number && back->name == recent->name && back->time == recent->time &&
            back->outcome == recent->outcome && back->talk == recent->talk && back->doneBy == recent->doneBy);
  }
  if (const auto slot = RecentOfTopic(bytes, "o/desk/")) {
    Require(slot->second >= 0 && slot->second < kRecentSlots && !slot->first.empty());
    Require(slot->first.find('/') == std::string_view::npos);
    // Rebuilding the topic from its parts shows that each slot has one spelling. If
    // "o/desk/A/recent/07" were taken as slot 7, the rebuilt text would end in "/7" and differ
    // from the input.
    Require(bytes == "o/desk/" + std::string(slot->first) + "/recent/" + std::to_string(slot->second));
  }
  return 0;
}
