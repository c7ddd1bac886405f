#include "virtual_box/library/window_sink.h"

#include "device/device_event.h"
#include "device/device_library.h"

namespace qv590::box {

bool WindowSink::Post(int line, int code, std::int32_t data) {
  // PostMessage fails when the thread's queue is full (10,000 messages); the caller retries.
  return PostMessageW(window_, WM_DEVICE_EVENT, qv590::EncodeDeviceEventWParam(line, code),
                      static_cast<LPARAM>(data)) != FALSE;
}

bool WindowSink::TargetAlive() { return IsWindow(window_) != FALSE; }

}  // namespace qv590::box
