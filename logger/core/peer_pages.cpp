/*
 * Decides whether a call from another desk may open its page, by its age and by how many pages
 * opened recently. Times become plain seconds first, so differences hold across midnight, month
 * and year ends.
 */
#include "logger/core/peer_pages.h"

namespace qv590::logger {
namespace {

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar (the well-known civil-from-days inverse).
long long DaysFromCivil(long long year, long long month, long long day) {
  year -= month <= 2 ? 1 : 0;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long yearOfEra = year - era * 400;
  // Years start in March here, putting the leap day last: 1 April gives (153*1+2)/5 = 31 days.
  const long long dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

}  // namespace

long long SecondsOf(const LocalTime& time) {
  return DaysFromCivil(time.year, time.month, time.day) * 86400 + time.hour * 3600LL + time.minute * 60LL + time.second;
}

bool PeerPageGate::MayOpen(const PeerClock& calldate, const PeerClock& clock, std::uint64_t now) {
  long long apart = SecondsOf(calldate.time) - SecondsOf(clock.time);
  // 12:00 at offset 60 against 11:00 at offset 0 is 3600 - 3600 = 0 apart. If either offset is
  // unknown, the local readings are compared as they are.
  if (calldate.utcOffsetMinutes && clock.utcOffsetMinutes)
    apart -= (static_cast<long long>(*calldate.utcOffsetMinutes) - *clock.utcOffsetMinutes) * 60;
  if (apart > kPeerCallFreshSeconds || apart < -kPeerCallFreshSeconds) return false;
  // Once the ring is full, its oldest opening must have left the window. Refused calls are not
  // recorded, so they do not prolong the wait.
  if (count_ == opened_.size() && now - opened_[oldest_] < kPeerPageWindow) return false;
  if (count_ < opened_.size()) {
    opened_[count_++] = now;
  } else {
    opened_[oldest_] = now;
    oldest_ = (oldest_ + 1) % opened_.size();
  }
  return true;
}

}  // namespace qv590::logger
