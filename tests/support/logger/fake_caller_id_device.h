#pragma once
// A device that holds one caller-ID buffer per line, written into the caller's buffer byte for byte (so a
// test can leave it without a terminator), and records how GetCallerID was called. Every other operation is
// the null device's.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "device/null_device_api.h"

namespace qv590::testing {

class FakeCallerIdDevice : public NullDeviceApi {
 public:
  struct CallerIdCall {
    int line;
    bool numberGiven, secondGiven, thirdGiven;
  };

  int GetCallerID(int line, char* number, char* second, char* third) override {
    callerIdCalls.push_back({line, number != nullptr, second != nullptr, third != nullptr});
    const std::string& bytes = numberBytes.at(static_cast<std::size_t>(line));
    std::copy_n(bytes.begin(), std::min(bytes.size(), kLongTextBufferSize), number);
    return bytes.empty() ? 0 : 1;
  }

  std::array<std::string, kLineCount> numberBytes;
  std::vector<CallerIdCall> callerIdCalls;
};

}  // namespace qv590::testing
