#include "tests/support/windows/device_event_window.h"

#include "device/device_library.h"

namespace qv590::testing {
namespace {

constexpr wchar_t kClassName[] = L"QV590DeviceEventTestWindow";

void RegisterClassOnce() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kClassName;
  RegisterClassW(&windowClass);  // fails harmlessly when already registered
}

// Handles one queued message; false when none was queued.
bool DispatchOne() {
  MSG message;
  if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return false;
  TranslateMessage(&message);
  DispatchMessageW(&message);
  return true;
}

}  // namespace

DeviceEventWindow::DeviceEventWindow() {
  RegisterClassOnce();
  window_ = CreateWindowExW(0, kClassName, L"device event test", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  // Bound after creation: the messages of creation need no object, and the derived part is not built yet.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure));
}

DeviceEventWindow::~DeviceEventWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
}

LRESULT CALLBACK DeviceEventWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<DeviceEventWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_DEVICE_EVENT && self != nullptr) {
    self->OnDeviceEvent(qv590::DecodeDeviceEvent(wParam, lParam));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool DeviceEventWindow::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    while (!done() && DispatchOne()) {
    }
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
