#include "sequence_window.h"

#include "device/device_event.h"
#include "device/device_library.h"

namespace faults_e2e {
namespace {

constexpr wchar_t kClassName[] = L"QV590FloodCounterWindow";

void RegisterClassOnce() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kClassName;
  RegisterClassW(&windowClass);  // fails harmlessly when already registered
}

}  // namespace

SequenceWindow::SequenceWindow(int code) : code_(code) {
  RegisterClassOnce();
  window_ = CreateWindowExW(0, kClassName, L"flood counter", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure));
}

SequenceWindow::~SequenceWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
}

LRESULT CALLBACK SequenceWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<SequenceWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_DEVICE_EVENT && self != nullptr) {
    self->OnDeviceEvent(wParam, lParam);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void SequenceWindow::OnDeviceEvent(WPARAM wParam, LPARAM lParam) {
  const qv590::DeviceEvent event = qv590::DecodeDeviceEvent(wParam, lParam);
  if (event.code != code_) {
    ++otherEvents_;
    return;
  }
  if (!firstBreak_ && event.data != count_) firstBreak_ = SequenceBreak{count_, event.data};
  ++count_;
}

bool SequenceWindow::PumpUntilCount(std::int64_t count, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  MSG message;
  while (count_ < count && std::chrono::steady_clock::now() < end) {
    while (count_ < count && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    if (count_ < count) MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return count_ >= count;
}

void SequenceWindow::PumpFor(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  MSG message;
  while (std::chrono::steady_clock::now() < end) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

}  // namespace faults_e2e
