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
  // The timeout keeps a window that does not answer from blocking the test for good.
  SendMessageTimeoutW(HWND_BROADCAST, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &ignored);
}

}  // namespace

bool TrayIconExists(HWND owner, UINT id) {
  NOTIFYICONDATAW record = Record(owner, id);
  // The record sets no flags, so the request changes nothing and only its success matters.
  return Shell_NotifyIconW(NIM_MODIFY, &record) != FALSE;
}

bool ForgetTrayIcon(HWND owner, UINT id) {
  NOTIFYICONDATAW record = Record(owner, id);
  return Shell_NotifyIconW(NIM_DELETE, &record) != FALSE;
}

void BroadcastTaskbarCreated() { Broadcast(RegisterWindowMessageW(L"TaskbarCreated"), 0, 0); }

void BroadcastWorkAreaChange() { Broadcast(WM_SETTINGCHANGE, SPI_SETWORKAREA, 0); }

StandInTaskbar::StandInTaskbar() : TestWindow(Look{kTaskbarClass, WS_EX_TOPMOST | WS_EX_TOOLWINDOW, WS_POPUP, 0, 0}) {}

bool StandInTaskbar::active() const {
  // Another top-level window of this class may exist, so it is not enough that this one was
  // created: it must be the first one found.
  return Handle() != nullptr && FindWindowExW(nullptr, nullptr, kTaskbarClass, nullptr) == Handle();
}

bool StandInTaskbar::OnMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
  if (message != WM_COPYDATA) return false;
  result = OnIconRequest(*reinterpret_cast<const COPYDATASTRUCT*>(lParam));
  return true;
}

BOOL RefusingTaskbar::OnIconRequest(const COPYDATASTRUCT&) {
  ++refused_;
  return FALSE;
}

namespace {

// Wine's shell32 copies each request into this platform-independent form before it sends it on.
struct WineNotifyData {
  // A 32-bit handle keeps the layout the same for 32-bit and 64-bit programs; it is widened again
  // when recorded.
  LONG owner;
  UINT id;
  UINT flags;
  UINT callbackMessage;
  WCHAR tip[128];
  DWORD state;
  DWORD stateMask;
  WCHAR info[256];
  UINT timeoutOrVersion;
  WCHAR infoTitle[64];
  DWORD infoFlags;
};

}  // namespace

BOOL RecordingTaskbar::OnIconRequest(const COPYDATASTRUCT& copy) {
  // Rejects a copy too short for the structure before any field is read.
  if (copy.cbData < sizeof(WineNotifyData)) return FALSE;
  const auto* data = static_cast<const WineNotifyData*>(copy.lpData);
  // dwData carries the NIM_ code. The bounded lengths stop at the array's end if a text fills it
  // without a terminating null.
  requests_.push_back(TrayRequest{
      static_cast<DWORD>(copy.dwData), reinterpret_cast<HWND>(static_cast<LONG_PTR>(data->owner)), data->id,
      data->flags, data->callbackMessage, std::wstring(data->tip, wcsnlen(data->tip, 128)),
      std::wstring(data->infoTitle, wcsnlen(data->infoTitle, 64)), std::wstring(data->info, wcsnlen(data->info, 256))});
  return TRUE;
}

}  // namespace qv590::e2e
