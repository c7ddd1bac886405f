/*
 * Tells new ids from repeats; a repeat changes nothing, so it does not renew its place in the
 * ring.
 */
#include "logger/desk/recent_ids.h"

#include <algorithm>

namespace qv590::logger {

bool RecentIds::Add(const std::string& id) {
  if (std::find(ids_.begin(), ids_.end(), id) != ids_.end()) return false;
  if (ids_.size() < capacity_) {
    ids_.push_back(id);
    return true;
  }
  ids_[oldest_] = id;
  oldest_ = (oldest_ + 1) % capacity_;
  return true;
}

}  // namespace qv590::logger
