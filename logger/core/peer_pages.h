#pragma once
// Which calls from other desks open their web page. A desk that was away gets every call queued for it at
// once, and a page per call would bury the user in browser windows: a call made long ago, or one past the
// rate, is logged and shown but opens nothing. Calls from this desk's own box never pass through here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "logger/core/logger_platform.h"

namespace qv590::logger {

inline constexpr long long kPeerCallFreshSeconds = 600;  // calldate at most this far from the clock, either way
inline constexpr std::size_t kPeerPagesPerMinute = 5;
inline constexpr std::uint64_t kPeerPageWindow = 60000;  // milliseconds

// The local time as seconds since 1970-01-01 00:00:00 of the same clock, for telling how far apart two are.
long long SecondsOf(const LocalTime& time);

// A reading of a desk's clock and, when known, how far that clock is ahead of UTC (minutes).
struct PeerClock {
  PeerClock(const LocalTime& reading, std::optional<int> offset = std::nullopt)  // NOLINT(google-explicit-constructor)
      : time(reading), utcOffsetMinutes(offset) {}
  LocalTime time;
  std::optional<int> utcOffsetMinutes;
};

class PeerPageGate {
 public:
  // Whether a call from another desk made at calldate opens its page, with clock this desk's clock now and now a
  // monotonic clock in milliseconds; a page it lets open is counted. With both offsets known the two instants
  // are compared (across a change to or from summer time, across zones); else the two clocks' readings.
  bool MayOpen(const PeerClock& calldate, const PeerClock& clock, std::uint64_t now);

 private:
  std::array<std::uint64_t, kPeerPagesPerMinute> opened_{};  // when the latest pages opened: a ring
  std::size_t count_ = 0;
  std::size_t oldest_ = 0;
};

}  // namespace qv590::logger
