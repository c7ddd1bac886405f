#include "tests/e2e/logger/shell_tray.h"

#include <shellapi.h>

namespace qv590::e2e {
namespace {

constexpr wchar_t kTaskbarClass[] = L"Shell_TrayWnd";

NOTIFYICONDATAW Record(HWND owner, UINT id) {
  NOTIFYICONDATAW record{};
  record.cbSize = sizeof(record);
  record.hWnd = owner;
  record.uID = id;
  return record;
}

void Broadcast(UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(HWND_BROADCAST, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &ignored);
}

}  // namespace

bool TrayIconExists(HWND owner, UINT id) {
  NOTIFYICONDATAW record = Record(owner, id);
  return Shell_NotifyIconW(NIM_MODIFY, &record) != FALSE;
}

bool ForgetTrayIcon(HWND owner, UINT id) {
  NOTIFYICONDATAW record = Record(owner, id);
  return Shell_NotifyIconW(NIM_DELETE, &record) != FALSE;
}

void BroadcastTaskbarCreated() { Broadcast(RegisterWindowMessageW(L"TaskbarCreated"), 0, 0); }

void BroadcastWorkAreaChange() { Broadcast(WM_SETTINGCHANGE, SPI_SETWORKAREA, 0); }

RefusingTaskbar::RefusingTaskbar() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &RefusingTaskbar::WindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kTaskbarClass;
  RegisterClassExW(&windowClass);
  // Top-most and newest, so a search for the taskbar by its class meets this window before the real one.
  window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kTaskbarClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                            nullptr, GetModuleHandleW(nullptr), this);
}

RefusingTaskbar::~RefusingTaskbar() { Close(); }

bool RefusingTaskbar::active() const {
  return window_ != nullptr && FindWindowExW(nullptr, nullptr, kTaskbarClass, nullptr) == window_;
}

void RefusingTaskbar::Close() {
  if (window_ != nullptr) DestroyWindow(window_);
  window_ = nullptr;
}

LRESULT CALLBACK RefusingTaskbar::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  if (message == WM_COPYDATA) {
    // Icon requests arrive as copied data; answering FALSE refuses them.
    auto* self = reinterpret_cast<RefusingTaskbar*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr) ++self->refused_;
    return FALSE;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

namespace {

constexpr wchar_t kRecordingClass[] = L"Shell_TrayWnd";

// Wine's shell32 copies each request into this platform-independent form before it sends it on.
struct WineNotifyData {
  LONG owner;
  UINT id;
  UINT flags;
  UINT callbackMessage;
  WCHAR tip[128];
};

}  // namespace

RecordingTaskbar::RecordingTaskbar() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &RecordingTaskbar::WindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kRecordingClass;
  RegisterClassExW(&windowClass);
  window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kRecordingClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                            nullptr, GetModuleHandleW(nullptr), this);
}

RecordingTaskbar::~RecordingTaskbar() {
  if (window_ != nullptr) DestroyWindow(window_);
}

bool RecordingTaskbar::active() const {
  return window_ != nullptr && FindWindowExW(nullptr, nullptr, kRecordingClass, nullptr) == window_;
}

LRESULT CALLBACK RecordingTaskbar::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  if (message != WM_COPYDATA) return DefWindowProcW(window, message, wParam, lParam);
  auto* self = reinterpret_cast<RecordingTaskbar*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (self == nullptr || copy->cbData < sizeof(WineNotifyData)) return FALSE;
  const auto* data = static_cast<const WineNotifyData*>(copy->lpData);
  self->requests_.push_back(
      TrayRequest{static_cast<DWORD>(copy->dwData), reinterpret_cast<HWND>(static_cast<LONG_PTR>(data->owner)),
                  data->id, data->flags, data->callbackMessage, std::wstring(data->tip, wcsnlen(data->tip, 128))});
  return TRUE;
}

}  // namespace qv590::e2e
