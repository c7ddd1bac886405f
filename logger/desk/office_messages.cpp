/*
 * Writes and reads the JSON that desks exchange about a call: its outcome, its being marked done,
 * and its place among a desk's recent calls. The writers leave out optional members that are not
 * known. The parsers check the size before parsing, then each member they use, and give nullopt at
 * the first that fails, so a caller never gets a half-filled message. The topic functions find the
 * desk's name, and for recent calls the slot, by working from the topic's end; the names they
 * return are views into the topic passed in and last no longer than its text.
 */
#include "logger/desk/office_messages.h"

#include <vector>

#include "base/flat_json.h"
#include "base/printable_text.h"
#include "base/utf8.h"
#include "logger/desk/call_message.h"

namespace qv590::logger {
namespace {

// The first member of that name wins. The pointer leads into the vector, so it is good only while
// the vector lives unchanged.
const JsonMember* Find(const std::vector<JsonMember>& members, std::string_view name) {
  for (const JsonMember& member : members)
    if (member.name == name) return &member;
  return nullptr;
}

// A string member of 1 to maxBytes bytes of printable UTF-8.
bool TakeText(const std::vector<JsonMember>& members, std::string_view name, std::size_t maxBytes, std::string& out) {
  // Lengths count bytes, not characters. On failure the output keeps its old value.
  const JsonMember* member = Find(members, name);
  if (member == nullptr || member->kind != JsonKind::String || member->value.empty() ||
      member->value.size() > maxBytes || !IsPrintableText(member->value) || !IsValidUtf8(member->value))
    return false;
  out = member->value;
  return true;
}

// Goes beyond the parsing of the digits by checking the day against its month.
bool IsRealDate(std::string_view calldate) {
  const std::optional<LocalTime> time = ParseCallDate(calldate);
  if (!time) return false;
  // February is listed with 29 days and the return below takes the 29th away outside leap years:
  // 20240229000000 passes, 20230229000000 does not. By the century rule 2000 is a leap year and
  // 1900 is not. The index relies on ParseCallDate giving a month of 1 to 12.
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (time->year % 4 == 0 && time->year % 100 != 0) || time->year % 400 == 0;
  return time->day <= kDays[time->month - 1] && !(time->month == 2 && time->day == 29 && !leap);
}

bool TakeTime(const std::vector<JsonMember>& members, std::string& out) {
  return TakeText(members, "time", 14, out) && IsRealDate(out);
}

// A whole number written plainly, within [low, high].
std::optional<int> TakeInteger(const JsonMember& member, int low, int high) {
  // Six digits cover the largest limit in use, 86400, and keep the sum below at 999999 or less, so
  // it cannot overflow. A sign, a point or an exponent fails the digit test.
  if (member.kind != JsonKind::Number || member.value.empty() || member.value.size() > 6) return std::nullopt;
  int value = 0;
  for (const char c : member.value) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

std::string OutcomeJson(const OutcomeMessage& message) {
  JsonWriter writer;
  writer.String("id", message.id)
      .String("desk", message.desk)
      .Integer("line", message.line)
      .String("outcome", message.outcome)
      .String("time", message.time);
  // The parser refuses a talk time with any other outcome, so it is sent only with "ended".
  if (message.outcome == "ended" && message.talk >= 0) writer.Integer("talk", message.talk);
  return writer.Finish();
}

std::string DoneJson(const DoneMessage& message) {
  return JsonWriter()
      .String("id", message.id)
      .String("desk", message.desk)
      .String("by", message.by)
      .String("time", message.time)
      .Finish();
}

std::optional<OutcomeMessage> ParseOutcomeMessage(std::string_view payload) {
  if (payload.size() > kMaxOfficeMessageSize) return std::nullopt;
  const auto members = ParseFlatJsonObject(payload);
  if (!members) return std::nullopt;
  OutcomeMessage message;
  // The limit of 8 bytes is the length of "answered", the longest outcome.
  if (!TakeText(*members, "id", kMaxOfficeIdBytes, message.id) ||
      !TakeText(*members, "desk", kMaxOfficeDeskBytes, message.desk) ||
      !TakeText(*members, "outcome", 8, message.outcome) || !TakeTime(*members, message.time))
    return std::nullopt;
  if (message.outcome != "answered" && message.outcome != "missed" && message.outcome != "ended") return std::nullopt;
  const JsonMember* line = Find(*members, "line");
  // A missing line and one out of range both end up as nullopt and refuse the message.
  const std::optional<int> lineNumber = line ? TakeInteger(*line, 1, 4) : std::nullopt;
  if (!lineNumber) return std::nullopt;
  message.line = *lineNumber;
  if (const JsonMember* talk = Find(*members, "talk")) {
    const std::optional<int> seconds = TakeInteger(*talk, 0, kMaxOfficeTalkSeconds);
    // A talk time that is present but wrong refuses the whole message; one that is absent leaves
    // -1, not known.
    if (!seconds || message.outcome != "ended") return std::nullopt;
    message.talk = *seconds;
  }
  return message;
}

std::optional<DoneMessage> ParseDoneMessage(std::string_view payload) {
  if (payload.size() > kMaxOfficeMessageSize) return std::nullopt;
  const auto members = ParseFlatJsonObject(payload);
  if (!members) return std::nullopt;
  DoneMessage message;
  if (!TakeText(*members, "id", kMaxOfficeIdBytes, message.id) ||
      !TakeText(*members, "desk", kMaxOfficeDeskBytes, message.desk) ||
      !TakeText(*members, "by", kMaxOfficeDeskBytes, message.by) || !TakeTime(*members, message.time))
    return std::nullopt;
  return message;
}

std::string RecentJson(const RecentMessage& message) {
  JsonWriter writer;
  writer.String("id", message.id)
      .String("desk", message.desk)
      .Integer("line", message.line)
      .String("number", message.number);
  // Tested after PublishedName rather than before, so a name that comes back empty is not sent as
  // an empty member.
  const std::string name = PublishedName(message.name);
  if (!name.empty()) writer.String("name", name);
  // The outcome is written even when empty, because ParseRecentMessage requires the member.
  writer.String("time", message.time).String("outcome", message.outcome);
  if (message.talk >= 0) writer.Integer("talk", message.talk);
  if (!message.doneBy.empty()) writer.String("done_by", message.doneBy);
  return writer.Finish();
}

std::optional<RecentMessage> ParseRecentMessage(std::string_view payload) {
  if (payload.size() > kMaxOfficeMessageSize) return std::nullopt;
  const auto members = ParseFlatJsonObject(payload);
  if (!members) return std::nullopt;
  RecentMessage message;
  if (!TakeText(*members, "id", kMaxOfficeIdBytes, message.id) ||
      !TakeText(*members, "desk", kMaxOfficeDeskBytes, message.desk) || !TakeTime(*members, message.time))
    return std::nullopt;
  const JsonMember* line = Find(*members, "line");
  const std::optional<int> lineNumber = line ? TakeInteger(*line, 1, 4) : std::nullopt;
  const JsonMember* number = Find(*members, "number");
  const JsonMember* outcome = Find(*members, "outcome");
  // The number and the outcome must be present but may be empty, for an unknown caller or an
  // outcome not known, so they are checked here and not by TakeText, which refuses empty text.
  if (!lineNumber || number == nullptr || number->kind != JsonKind::String ||
      (!number->value.empty() && !IsPeerNumber(number->value)) || outcome == nullptr ||
      outcome->kind != JsonKind::String ||
      (outcome->value != "answered" && outcome->value != "missed" && !outcome->value.empty()))
    return std::nullopt;
  message.line = *lineNumber;
  message.number = number->value;
  message.outcome = outcome->value;
  if (const JsonMember* name = Find(*members, "name")) {
    // As in a call: a name that is no name is left out, the call kept.
    if (name->kind != JsonKind::String) return std::nullopt;
    if (name->value.size() <= kMaxOfficeNameBytes && IsPlausibleName(name->value)) message.name = name->value;
  }
  if (const JsonMember* talk = Find(*members, "talk")) {
    // Unlike in an outcome message, the talk time is accepted here whatever the outcome.
    const std::optional<int> seconds = TakeInteger(*talk, 0, kMaxOfficeTalkSeconds);
    if (!seconds) return std::nullopt;
    message.talk = *seconds;
  }
  // Absent means not marked done; present but empty, too long or unprintable refuses the message.
  if (Find(*members, "done_by") != nullptr && !TakeText(*members, "done_by", kMaxOfficeDeskBytes, message.doneBy))
    return std::nullopt;
  return message;
}

std::optional<std::pair<std::string_view, int>> RecentOfTopic(std::string_view topic, std::string_view prefix) {
  const std::size_t slash = topic.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view slot = topic.substr(slash + 1);
  // Each slot has one spelling: "7" passes, while "07" and "100" do not.
  if (slot.empty() || slot.size() > 2 || (slot.size() == 2 && slot[0] == '0')) return std::nullopt;
  int k = 0;
  for (const char c : slot) {
    if (c < '0' || c > '9') return std::nullopt;
    // For "49" this gives 4, then 4 * 10 + 9 = 49, the last slot; "50" is refused below.
    k = k * 10 + (c - '0');
  }
  if (k >= kRecentSlots) return std::nullopt;
  // With the slot cut off, the rest has the form DeskOfTopic reads, with "recent" as its leaf.
  const std::optional<std::string_view> desk = DeskOfTopic(topic.substr(0, slash), prefix, "recent");
  if (!desk) return std::nullopt;
  return std::pair<std::string_view, int>(*desk, k);
}

std::optional<std::string_view> DeskOfTopic(std::string_view topic, std::string_view prefix, std::string_view leaf) {
  // The size test has to come first: it leaves room for a name of at least one byte and keeps the
  // subtractions from wrapping. With prefix "t/desk/" and leaf "done", "t/desk/a/done" has 13
  // bytes against 7 + 4 + 1 = 12, which leaves 1 for the name "a".
  if (topic.size() <= prefix.size() + leaf.size() + 1 || topic.substr(0, prefix.size()) != prefix ||
      topic.substr(topic.size() - leaf.size()) != leaf || topic[topic.size() - leaf.size() - 1] != '/')
    return std::nullopt;
  const std::string_view desk = topic.substr(prefix.size(), topic.size() - prefix.size() - leaf.size() - 1);
  // A slash in what remains means more than one level, as in "a/b", which is no desk's name.
  if (desk.empty() || desk.find('/') != std::string_view::npos) return std::nullopt;
  return desk;
}

}  // namespace qv590::logger
