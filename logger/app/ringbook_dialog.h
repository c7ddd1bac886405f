#pragma once
// CRingbookDlg: Ringbook's one window. Shows the last call, holds the "Open URL:" setting, lives behind a
// tray icon (closing only hides it) and owns the device library's session for as long as it exists.
#include "logger/app/windows_headers.h"

#include "logger/app/dialog_logger_view.h"
#include "logger/app/history_desk.h"
#include "logger/app/mqtt_desk.h"
#include "logger/app/phonebook_desk.h"
#include "logger/core/caller_logger.h"
#include "logger/core/tray_tip.h"
#include "logger/core/url_setting.h"
#include "win32/dialog.h"
#include "win32/system_tray.h"

namespace qv590::logger {

// The tray icon's callback message.
inline constexpr UINT WM_TRAY_NOTIFY = WM_APP + 105;
static_assert(WM_TRAY_NOTIFY == 0x8069);
inline constexpr UINT kTrayIconId = 0;

class CRingbookDlg final : public win32::Dialog {
 public:
  CRingbookDlg(DeviceApi& device, LoggerPlatform& platform);
  ~CRingbookDlg() override;

  // The window property that tells a second start where this Ringbook's window is (SingleInstance).
  void MarkAs(const wchar_t* propertyName) { mark_ = propertyName; }
  // Shows the window "Call history" once the dialog is up (Ringbook.exe /history), when the history is on.
  void ShowHistoryAtStart() { showHistory_ = true; }
  // Runs the dialog modally; returns when it has been destroyed.
  INT_PTR DoModal(HINSTANCE instance);

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnInitDialog();
  // Reads ringbook.ini and starts what it switches on: calls on every desk, the phonebook, templates.
  void StartOffice();
  void OnDeviceEvent(WPARAM wParam, LPARAM lParam);
  void OnTrayNotify(LPARAM lParam);
  void ShowDialog();
  void ShowTrayMenu();
  void OnShowHistory();
  void OnClose();
  void OnTrayIconLost();
  void OnPaint();
  void OnEndSession(WPARAM ending);
  LRESULT OnDestroy();
  // Removes the tray icon, then releases the device library.
  void Shutdown();

  DeviceApi& device_;
  LoggerPlatform& platform_;
  HINSTANCE instance_ = nullptr;
  HICON icon_ = nullptr;
  HICON smallIcon_ = nullptr;
  DialogLoggerView view_;
  UrlSetting url_;
  CallerLogger logger_;
  win32::CSystemTray tray_;
  TrayTip tip_;              // "No box" while the library has none
  MqttDesk mqtt_;            // calls on every desk, when ringbook.ini names a broker
  PhonebookDesk phonebook_;  // names for numbers and the call notice, when ringbook.ini names a phonebook
  HistoryDesk history_;      // every call kept, when ringbook.ini exists
  const wchar_t* mark_ = L"";
  bool initialised_ = false;
  bool showHistory_ = false;
  bool shutDown_ = false;
};

}  // namespace qv590::logger
