/*
 * Runs a message loop on the calling thread, which is what lets window messages posted to the
 * test's window arrive at all. Each dispatched device event passes through OnMessage, is decoded
 * and reaches the derived class's OnDeviceEvent before the loop goes on. A condition given to
 * PumpUntil can therefore read what that handler has just stored, without locking.
 */
#include "tests/support/windows/device_event_window.h"

#include "device/device_library.h"

namespace qv590::testing {
namespace {

// Handles one queued message; false when none was queued.
bool DispatchOne() {
  MSG message;
  if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return false;
  TranslateMessage(&message);
  DispatchMessageW(&message);
  return true;
}

}  // namespace

DeviceEventWindow::DeviceEventWindow()
    : TestWindow(Look{L"QV590DeviceEventTestWindow", 0, WS_OVERLAPPEDWINDOW, 100, 100}) {}

bool DeviceEventWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message != WM_DEVICE_EVENT) return false;
  OnDeviceEvent(qv590::DecodeDeviceEvent(wParam, lParam));
  result = 0;
  return true;
}

bool DeviceEventWindow::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    while (!done() && DispatchOne()) {
    }
    // Sleeps until a message arrives, but at most 20 ms, so that the deadline and a condition that
    // changes without a message are still noticed.
    if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return done();
}

void DeviceEventWindow::PumpFor(std::chrono::milliseconds duration) {
  const auto deadline = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < deadline) {
    while (DispatchOne()) {
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

}  // namespace qv590::testing
