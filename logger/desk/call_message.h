#pragma once
// A call as it travels between desks: the JSON object on <topic>/call, and its checks on arrival.
#include <optional>
#include <string>
#include <string_view>

#include "logger/core/call_texts.h"
#include "logger/core/logger_platform.h"

namespace qv590::logger {

inline constexpr std::size_t kMaxCallMessageSize = 4096;  // bytes; longer messages are not calls
// Characters, not bytes: a box's 127 bytes in its code page may take twice as many in UTF-8.
inline constexpr std::size_t kMaxNumberCharacters = 127;  // as the library's caller-ID buffer holds

struct CallMessage {
  std::string id;  // "<desk>-<calldate>-<line>-<counter>", unique per call
  std::string desk;
  int line = 0;          // 1-4
  std::string number;    // UTF-8
  std::string calldate;  // YYYYMMDDhhmmss
  std::string log;       // the log file's name, or empty
  std::string name;      // the caller's name (UTF-8); empty: not known, and not sent
  // How far the sender's clock was ahead of UTC at the call, minutes; not sent when not known, and then the
  // calldate is compared with this desk's clock as it reads (desks of earlier versions send none).
  std::optional<int> utcOffset = std::nullopt;
};

inline constexpr int kMaxUtcOffsetMinutes = 18 * 60;  // either way, as ISO 8601 allows

inline constexpr std::size_t kMaxNameBytes = 256;

// Whether a name from another desk may be shown and used: 1-256 bytes of printable text, no control
// characters, line or paragraph separators or bidirectional overrides.
bool IsPlausibleName(std::string_view utf8);
// The name as this desk publishes it: cut to 256 bytes before a character, so that every desk (this one's
// outbox too) accepts it; empty when even so it is not a name another desk would take.
std::string PublishedName(std::string_view utf8);

// Only a well-formed date and time: month 1-12, day 1-31, hour 0-23, minute and second 0-59.
std::optional<logger::LocalTime> ParseCallDate(std::string_view text);

// {"id":..,"desk":..,"line":..,"number":..,"calldate":..,"log":..}: these members, in this order, then
// "utc_offset" when known and "name" last when the name is known.
std::string CallMessageJson(const CallMessage& call);
// nullopt unless the payload is such an object: at most 4 KB, every member present with its type, line
// 1-4, a well-formed calldate, a non-empty id and desk, and a number of 1-127 characters of well-formed UTF-8
// without NUL. A "name" that is not a string makes it no call; a string that is no plausible name is left out,
// and so is a "utc_offset" that is not a whole number of minutes within 18 hours.
std::optional<CallMessage> ParseCallMessage(std::string_view payload);

// A character a telephone number from another desk may hold: a digit, a letter, a blank or one of +*#-().
// Numbers start in a box's 8-bit code page, so letters and digits beyond ASCII are those of the Basic
// Multilingual Plane; control and format characters (line ends, bidi overrides) are never part of one.
bool IsNumberCharacter(char32_t c);
// The number of a call from another desk (UTF-8, as ParseCallMessage accepted it): every character one of
// those above.
bool IsPeerNumber(std::string_view number);

}  // namespace qv590::logger
