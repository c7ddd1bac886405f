#pragma once
// A bare window registered with the device library: records every WM_DEVICE_EVENT and, as the programs do,
// asks the library for the announced data while handling the event.
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "device/device_event.h"

namespace e2e {

struct ReceivedEvent {
  qv590::DeviceEvent event;
  std::string text;  // what the library held when the event was handled (caller ID, version, identifier)
  int result = 0;    // the getter's result
};

class EventWindow {
 public:
  EventWindow();
  ~EventWindow();
  EventWindow(const EventWindow&) = delete;
  EventWindow& operator=(const EventWindow&) = delete;

  HWND Handle() const { return window_; }
  const std::vector<ReceivedEvent>& Events() const { return events_; }
  // Handles messages until done() holds or the timeout passes; returns done().
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  bool HasEvent(int line, int code) const;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OnDeviceEvent(WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
  std::vector<ReceivedEvent> events_;
};

}  // namespace e2e
