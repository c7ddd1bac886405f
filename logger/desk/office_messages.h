#pragma once
// What became of a call, and a missed call marked done, as they travel between desks:
//   <topic>/desk/<desk>/outcome  {"id":..,"desk":..,"line":2,"outcome":"answered"|"missed"|"ended",
//                                 "time":"YYYYMMDDhhmmss","talk":75}   (talk only with ended)
//   <topic>/desk/<who>/done      {"id":..,"desk":<the desk the call rang on>,"by":<who>,"time":"YYYYMMDDhhmmss"}
//   <topic>/desk/<desk>/recent/<k> (retained, k 0-49: one of the desk's last 50 calls)
//                                {"id":..,"desk":..,"line":2,"number":..,"name":..,"time":"YYYYMMDDhhmmss",
//                                 "outcome":"answered"|"missed"|"","talk":75,"done_by":..}
// and their checks on arrival, as for a call from another desk.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qv590::logger {

inline constexpr std::size_t kMaxOfficeMessageSize = 4096;  // bytes
inline constexpr std::size_t kMaxOfficeIdBytes = 200;
inline constexpr std::size_t kMaxOfficeDeskBytes = 64;
inline constexpr int kMaxOfficeTalkSeconds = 86400;
inline constexpr std::size_t kMaxOfficeNameBytes = 256;
inline constexpr int kRecentSlots = 50;  // a desk's retained recent calls, recent/0 to recent/49

struct OutcomeMessage {
  std::string id;
  std::string desk;
  int line = 0;         // 1-4
  std::string outcome;  // "answered", "missed" or "ended"
  std::string time;     // YYYYMMDDhhmmss, local time of the desk that sends it
  int talk = -1;        // ended: whole seconds 0-86400, or -1 when not known (then not sent)
};

struct DoneMessage {
  std::string id;
  std::string desk;  // the desk the call rang on
  std::string by;    // the desk (or board) that marked it
  std::string time;  // YYYYMMDDhhmmss
};

// One of a desk's recent calls, as its slot holds it.
struct RecentMessage {
  std::string id;
  std::string desk;
  int line = 0;         // 1-4
  std::string number;   // empty for an unknown caller
  std::string name;     // empty when not known (then not sent)
  std::string time;     // YYYYMMDDhhmmss of the call
  std::string outcome;  // "answered", "missed" or empty
  int talk = -1;        // whole seconds 0-86400, or -1 when not known (then not sent)
  std::string doneBy;   // empty when not marked done (then not sent)
};

std::string OutcomeJson(const OutcomeMessage& message);
std::string DoneJson(const DoneMessage& message);
// nullopt unless the payload is such an object within the limits: at most 4 KB; id 1-200 bytes, desk (and by)
// 1-64 bytes, all printable UTF-8; line 1-4; time 14 digits of a real date; talk a whole number 0-86400, and
// only with "ended". Members a reader does not know are left alone.
std::optional<OutcomeMessage> ParseOutcomeMessage(std::string_view payload);
std::optional<DoneMessage> ParseDoneMessage(std::string_view payload);
std::string RecentJson(const RecentMessage& message);
// As above, and: number empty or as a peer's number; name at most 256 bytes printable; outcome one of the three;
// done_by 1-64 bytes printable.
std::optional<RecentMessage> ParseRecentMessage(std::string_view payload);
// The <desk> and slot of a topic "<prefix><desk>/recent/<k>", k 0-49 written plainly.
std::optional<std::pair<std::string_view, int>> RecentOfTopic(std::string_view topic, std::string_view prefix);

// The <desk> of a topic "<prefix><desk>/<leaf>" (prefix: "<topic>/desk/"), when it is one desk's level.
std::optional<std::string_view> DeskOfTopic(std::string_view topic, std::string_view prefix, std::string_view leaf);

}  // namespace qv590::logger
