#include "win32/system_tray.h"

#include <algorithm>

namespace qv590::win32 {
namespace {

constexpr wchar_t kWatcherClass[] = L"QV590SystemTrayWatcher";

// Copies text into a fixed buffer of the record, cut to fit with its terminator.
template <std::size_t N>
void CopyText(std::wstring_view text, wchar_t (&buffer)[N]) {
  const std::size_t length = std::min(text.size(), N - 1);
  std::copy_n(text.data(), length, buffer);
  buffer[length] = L'\0';
}

void CopyTooltip(std::wstring_view tooltip, NOTIFYICONDATAW& record) {
  CopyText(tooltip, record.szTip);
  record.uFlags = (record.uFlags & ~static_cast<UINT>(NIF_TIP)) | (record.szTip[0] != L'\0' ? NIF_TIP : 0u);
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
  record_.uFlags = NIF_ICON | NIF_MESSAGE;
  CopyTooltip(tooltip, record_);
  created_ = true;
  taskbarCreatedMessage_ = RegisterWindowMessageW(L"TaskbarCreated");
  CreateTopLevel(GetModuleHandleW(nullptr), kWatcherClass, L"", WS_POPUP, {0, 0, 0, 0});
  return Restore();
}

void CSystemTray::Destroy() {
  if (shown_) Shell_NotifyIconW(NIM_DELETE, &record_);
  shown_ = false;
  created_ = false;
  if (Handle() != nullptr) DestroyWindow(Handle());
}

bool CSystemTray::Restore() {
  if (!created_) return false;
  // After a taskbar restart the shell has forgotten the icon; after a work-area change it may still hold it.
  shown_ = Shell_NotifyIconW(NIM_ADD, &record_) || Shell_NotifyIconW(NIM_MODIFY, &record_);
  return shown_;
}

void CSystemTray::SetTooltip(std::wstring_view tooltip) {
  if (!created_) return;
  CopyTooltip(tooltip, record_);
  if (shown_) Shell_NotifyIconW(NIM_MODIFY, &record_);
}

bool CSystemTray::ShowBalloon(std::wstring_view title, std::wstring_view text, bool warning) {
  if (!shown_) return false;
  // A copy: the balloon is shown once, not again at every upkeep.
  NOTIFYICONDATAW balloon = record_;
  balloon.uFlags = NIF_INFO;
  CopyText(title, balloon.szInfoTitle);
  CopyText(text, balloon.szInfo);
  balloon.dwInfoFlags = warning ? NIIF_WARNING : NIIF_INFO;
  return Shell_NotifyIconW(NIM_MODIFY, &balloon) != FALSE;
}

LRESULT CSystemTray::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool taskbarCreated = message == taskbarCreatedMessage_ && taskbarCreatedMessage_ != 0;
  const bool workAreaChanged = message == WM_SETTINGCHANGE && wParam == SPI_SETWORKAREA;
  if (!taskbarCreated && !workAreaChanged) return DefaultProcedure(message, wParam, lParam);
  if (!Restore()) onIconLost();
  return 0;
}

}  // namespace qv590::win32
