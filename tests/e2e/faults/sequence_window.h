#pragma once
// A bare window registered with the device library that counts the WM_DEVICE_EVENT messages of one code and
// checks that their data runs 0, 1, 2, ... with nothing missing, doubled or out of order.
#include <chrono>
#include <cstdint>
#include <optional>

#include "tests/support/windows/device_event_window.h"

namespace qv590::e2e {

struct SequenceBreak {
  std::int64_t expected;
  std::int32_t received;
};

class SequenceWindow final : public testing::DeviceEventWindow {
 public:
  explicit SequenceWindow(int code) : code_(code) {}

  std::int64_t Count() const { return count_; }
  std::int64_t OtherEvents() const { return otherEvents_; }
  // The first event whose data was not the next number, if any.
  const std::optional<SequenceBreak>& FirstBreak() const { return firstBreak_; }
  // Handles this thread's messages until count events arrived or the limit passes; true if they did.
  bool PumpUntilCount(std::int64_t count, std::chrono::milliseconds limit) {
    return PumpUntil([this, count] { return count_ >= count; }, limit);
  }

 private:
  void OnDeviceEvent(const qv590::DeviceEvent& event) override;

  int code_;
  std::int64_t count_ = 0;
  std::int64_t otherEvents_ = 0;
  std::optional<SequenceBreak> firstBreak_;
};

}  // namespace qv590::e2e
