#pragma once
// The ids of the latest calls received, for spotting a redelivery: a fixed number of them, the oldest
// forgotten first. Kept in one ring and looked through in order: a received call costs a look at no more
// ids than the capacity (tens of microseconds for 10,000), and no hash table joins the program.
#include <cstddef>
#include <string>
#include <vector>

namespace qv590::logger {

class RecentIds {
 public:
  explicit RecentIds(std::size_t capacity) : capacity_(capacity) {}

  // True when the id is not among those remembered; it is then remembered, in place of the oldest once full.
  bool Add(const std::string& id);

 private:
  std::size_t capacity_;
  std::vector<std::string> ids_;  // grows to capacity_, then a ring: ids_[oldest_] goes next
  std::size_t oldest_ = 0;
};

}  // namespace qv590::logger
