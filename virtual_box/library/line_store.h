#pragma once
// What the library has heard about each line, kept so that every getter answers at once, without asking the
// box. Written by the library's receiving thread, read by the program's thread.
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "protocol.h"

namespace qv590box {

struct LineData {
  std::string callerId;
  std::string digits;
  std::string collateral;
  std::string version;
  std::string id;
  int ringIndex = 0;
  DeviceParameters parameters{};
};

class LineStore {
 public:
  void Apply(const StoreMessage& message);
  // A copy of what is known; a line never heard of has empty texts and zeros.
  LineData Get(int line) const;

 private:
  mutable std::mutex mutex_;
  std::map<int, LineData> lines_;  // any raw index the box names, not only 0-3
};

// Copies text into a caller's buffer: at most size-1 bytes, then a NUL. Returns the bytes copied.
std::size_t CopyText(std::string_view text, char* buffer, std::size_t size);

}  // namespace qv590box
