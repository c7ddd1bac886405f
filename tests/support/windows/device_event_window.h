#pragma once
// A bare window for a test to register with the device library (QV590_InitDevice): each WM_DEVICE_EVENT it
// receives is decoded and handed to OnDeviceEvent, on the test's own thread while it pumps messages.
#include <windows.h>

#include <chrono>
#include <functional>

#include "device/device_event.h"
#include "tests/support/windows/test_window.h"

namespace qv590::testing {

class DeviceEventWindow : public TestWindow {
 public:
  // Handles this thread's messages until done() holds or the timeout passes; returns done(). done() is asked
  // after each message, so a test can stop at an exact count.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  // Handles this thread's messages for the whole duration, so that late events are received too.
  void PumpFor(std::chrono::milliseconds duration);

 protected:
  DeviceEventWindow();
  virtual void OnDeviceEvent(const qv590::DeviceEvent& event) = 0;

 private:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
};

}  // namespace qv590::testing
