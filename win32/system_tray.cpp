/*
 * Keeps one notification icon registered with the shell. Creation fills a record and opens a
 * hidden window, whose messages lead back to the same restoring step that first adds the icon. The
 * record therefore has to stay valid as long as the icon is wanted, and one flag tells that it is
 * wanted, another that the shell last accepted it.
 */
#include "win32/system_tray.h"

#include <algorithm>

namespace qv590::win32 {
namespace {

constexpr wchar_t kWatcherClass[] = L"QV590SystemTrayWatcher";

// Copies text into a fixed field of the record, cut to fit with its terminator.
template <std::size_t kCapacity>
void CopyCut(std::wstring_view text, wchar_t (&field)[kCapacity]) {
  const std::size_t length = std::min(text.size(), kCapacity - 1);
  std::copy_n(text.data(), length, field);
  field[length] = L'\0';
}

}  // namespace

CSystemTray::~CSystemTray() { Destroy(); }

bool CSystemTray::Create(HWND owner, UINT id, UINT callbackMessage, HICON icon, std::wstring_view tooltip) {
  // Must run before the record is cleared, since removing an earlier icon needs its old window and
  // id.
  Destroy();
  record_ = NOTIFYICONDATAW{};
  record_.cbSize = sizeof(record_);
  record_.hWnd = owner;
  record_.uID = id;
  record_.uCallbackMessage = callbackMessage;
  record_.hIcon = icon;
  CopyCut(tooltip, record_.szTip);
  record_.uFlags = NIF_ICON | NIF_MESSAGE | (record_.szTip[0] != L'\0' ? NIF_TIP : 0u);
  // Set before Restore, which refuses to work without it.
  created_ = true;
  taskbarCreatedMessage_ = RegisterWindowMessageW(L"TaskbarCreated");
  // A top-level window is needed because broadcasts do not reach message-only windows.
  CreateTopLevel(GetModuleHandleW(nullptr), kWatcherClass, L"", WS_POPUP, {0, 0, 0, 0});
  return Restore();
}

void CSystemTray::Destroy() {
  if (shown_) Shell_NotifyIconW(NIM_DELETE, &record_);
  shown_ = false;
  // Cleared before the window goes, so a message arriving during its destruction cannot add the
  // icon again.
  created_ = false;
  if (Handle() != nullptr) DestroyWindow(Handle());
}

bool CSystemTray::Restore() {
  if (!created_) return false;
  // After a taskbar restart the shell has forgotten the icon; after a work-area change it may still hold it.
  shown_ = Shell_NotifyIconW(NIM_ADD, &record_) || Shell_NotifyIconW(NIM_MODIFY, &record_);
  return shown_;
}

bool CSystemTray::ShowBalloon(std::wstring_view title, std::wstring_view text) {
  if (!shown_) return false;
  // A separate record with the same window and id addresses the icon; NIF_INFO alone leaves its
  // image and tooltip unchanged.
  NOTIFYICONDATAW balloon{};
  balloon.cbSize = sizeof(balloon);
  balloon.hWnd = record_.hWnd;
  balloon.uID = record_.uID;
  balloon.uFlags = NIF_INFO;
  balloon.dwInfoFlags = NIIF_INFO;
  CopyCut(title, balloon.szInfoTitle);
  CopyCut(text, balloon.szInfo);
  return Shell_NotifyIconW(NIM_MODIFY, &balloon) != FALSE;
}

LRESULT CSystemTray::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // A failed registration leaves 0, which equals WM_NULL; without the second test each WM_NULL
  // would count as a taskbar restart.
  const bool taskbarCreated = message == taskbarCreatedMessage_ && taskbarCreatedMessage_ != 0;
  const bool workAreaChanged = message == WM_SETTINGCHANGE && wParam == SPI_SETWORKAREA;
  if (!taskbarCreated && !workAreaChanged) return DefaultProcedure(message, wParam, lParam);
  if (!Restore()) onIconLost();
  return 0;
}

}  // namespace qv590::win32
