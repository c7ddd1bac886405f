#include "system_tray.h"

#include <algorithm>

namespace win32 {
namespace {

constexpr wchar_t kWatcherClass[] = L"QV590SystemTrayWatcher";

void CopyTooltip(std::wstring_view tooltip, NOTIFYICONDATAW& record) {
  constexpr std::size_t kCapacity = sizeof(record.szTip) / sizeof(record.szTip[0]);
  const std::size_t length = std::min(tooltip.size(), kCapacity - 1);
  std::copy_n(tooltip.data(), length, record.szTip);
  record.szTip[length] = L'\0';
}

}  // namespace

CSystemTray::~CSystemTray() { Destroy(); }

bool CSystemTray::Create(HWND owner, UINT id, UINT callbackMessage, HICON icon, std::wstring_view tooltip) {
  Destroy();
  record_ = NOTIFYICONDATAW{};
  record_.cbSize = sizeof(record_);
  record_.hWnd = owner;
  record_.uID = id;
  record_.uCallbackMessage = callbackMessage;
  record_.hIcon = icon;
  CopyTooltip(tooltip, record_);
  record_.uFlags = NIF_ICON | NIF_MESSAGE | (record_.szTip[0] != L'\0' ? NIF_TIP : 0u);
  created_ = true;
  taskbarCreatedMessage_ = RegisterWindowMessageW(L"TaskbarCreated");
  CreateWatcher();
  return Restore();
}

void CSystemTray::Destroy() {
  if (shown_) Shell_NotifyIconW(NIM_DELETE, &record_);
  shown_ = false;
  created_ = false;
  if (watcher_ != nullptr) DestroyWindow(watcher_);
  watcher_ = nullptr;
}

bool CSystemTray::Restore() {
  if (!created_) return false;
  // After a taskbar restart the shell has forgotten the icon; after a work-area change it may still hold it.
  shown_ = Shell_NotifyIconW(NIM_ADD, &record_) || Shell_NotifyIconW(NIM_MODIFY, &record_);
  return shown_;
}

bool CSystemTray::CreateWatcher() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &CSystemTray::WatcherProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kWatcherClass;
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  // A hidden top-level window, not a message-only one: only top-level windows hear broadcasts.
  watcher_ = CreateWindowExW(0, kWatcherClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, this);
  return watcher_ != nullptr;
}

LRESULT CALLBACK CSystemTray::WatcherProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* tray = reinterpret_cast<CSystemTray*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (tray == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  // The system called us; nothing may unwind into it.
  try {
    return tray->OnWatcherMessage(window, message, wParam, lParam);
  } catch (...) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

LRESULT CSystemTray::OnWatcherMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool taskbarCreated = message == taskbarCreatedMessage_ && taskbarCreatedMessage_ != 0;
  const bool workAreaChanged = message == WM_SETTINGCHANGE && wParam == SPI_SETWORKAREA;
  if (taskbarCreated || workAreaChanged) {
    if (!Restore() && onIconLost_) onIconLost_();
    return 0;
  }
  if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace win32
