#include "virtual_box/library/window_sink.h"

#include <atomic>

#include "device/device_event.h"
#include "device/device_library.h"

namespace qv590::box {
namespace {

// The window whose events the hook counts, and how many of them its thread took off its queue. One window at a
// time: the library has one session.
std::atomic<HWND> countedWindow{nullptr};
std::atomic<std::uint32_t> takenEvents{0};

// Runs on the window's thread each time it takes a message (GetMessage, PeekMessage with PM_REMOVE).
LRESULT CALLBACK OnMessageTaken(int code, WPARAM removal, LPARAM message) {
  const auto* taken = reinterpret_cast<const MSG*>(message);
  if (code == HC_ACTION && removal == PM_REMOVE && taken->message == WM_DEVICE_EVENT &&
      taken->hwnd == countedWindow.load(std::memory_order_relaxed))
    takenEvents.fetch_add(1, std::memory_order_relaxed);
  return CallNextHookEx(nullptr, code, removal, message);
}

}  // namespace

WindowSink::WindowSink(HWND window) : window_(window) {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&OnMessageTaken), &self);
  countedWindow = window;
  posted_ = takenEvents.load();
  // Without the hook (a window of another process) only the system's own bound applies.
  hook_ = SetWindowsHookExW(WH_GETMESSAGE, OnMessageTaken, self, GetWindowThreadProcessId(window, nullptr));
}

WindowSink::~WindowSink() {
  if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  countedWindow = nullptr;
}

bool WindowSink::Post(int line, int code, std::int32_t data) {
  // A full queue refuses the post, as PostMessage does when the system's own bound is reached; the caller retries.
  if (hook_ != nullptr && posted_ - takenEvents.load() >= kMaxInQueue) return false;
  if (!PostMessageW(window_, WM_DEVICE_EVENT, qv590::EncodeDeviceEventWParam(line, code), static_cast<LPARAM>(data)))
    return false;
  ++posted_;
  return true;
}

bool WindowSink::TargetAlive() { return IsWindow(window_) != FALSE; }

}  // namespace qv590::box
