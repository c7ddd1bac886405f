#pragma once
// Delivers the library's events to the registered window as WM_DEVICE_EVENT.
#include <windows.h>

#include <cstdint>

#include "virtual_box/library/event_delivery.h"

namespace qv590::box {

class WindowSink final : public EventSink {
 public:
  // At most this many events wait in the window's message queue, as on Windows, where a thread's queue takes
  // 10,000 posted messages: not every system stops a post there, and what the window has not taken must stay
  // bounded, so that the library's own queue (bounded, see EventDelivery) is where events wait.
  static constexpr std::uint32_t kMaxInQueue = 10000;

  explicit WindowSink(HWND window);
  ~WindowSink() override;
  WindowSink(const WindowSink&) = delete;
  WindowSink& operator=(const WindowSink&) = delete;

  bool Post(int line, int code, std::int32_t data) override;
  bool TargetAlive() override;

 private:
  HWND window_;
  HHOOK hook_ = nullptr;      // counts the events the window's thread takes from its queue
  std::uint32_t posted_ = 0;  // events posted, counted as the hook counts them (wrapping alike)
};

}  // namespace qv590::box
