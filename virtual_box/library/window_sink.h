#pragma once
// Delivers the library's events to the registered window as WM_DEVICE_EVENT.
#include <windows.h>

#include "virtual_box/library/event_delivery.h"

namespace qv590::box {

class WindowSink final : public EventSink {
 public:
  explicit WindowSink(HWND window) : window_(window) {}
  bool Post(int line, int code, std::int32_t data) override;
  bool TargetAlive() override;

 private:
  HWND window_;
};

}  // namespace qv590::box
