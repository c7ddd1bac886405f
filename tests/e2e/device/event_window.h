#pragma once
// A bare window registered with the device library: records every WM_DEVICE_EVENT and, as the programs do,
// asks the library for the announced data while handling the event.
#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include "device/device_event.h"
#include "tests/support/windows/device_event_window.h"

namespace qv590::e2e {

struct ReceivedEvent {
  qv590::DeviceEvent event;
  std::string text;  // what the library held when the event was handled (caller ID, version, identifier)
  int result = 0;    // the getter's result
};

class EventWindow final : public testing::DeviceEventWindow {
 public:
  const std::vector<ReceivedEvent>& Events() const { return events_; }
  bool HasEvent(int line, int code) const;
  // From now on the handler records events without asking the library for their data.
  void StopReading() { reading_ = false; }
  // From now on the handler of this code first sleeps, as a window held up by a slow call or a modal box.
  void SleepBeforeReading(int code, std::chrono::milliseconds pause) {
    slowCode_ = code;
    pause_ = pause;
  }

 private:
  void OnDeviceEvent(const qv590::DeviceEvent& event) override;

  std::vector<ReceivedEvent> events_;
  bool reading_ = true;
  int slowCode_ = -1;
  std::chrono::milliseconds pause_{0};
};

}  // namespace qv590::e2e
