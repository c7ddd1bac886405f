#pragma once
// Ringbook's calls on every desk: given the [mqtt] part of ringbook.ini at start and, when a broker is set,
// links this desk to it and keeps the tray icon's tip saying how the desk stands with the
// broker (a refusal also shows one balloon, the first time). Without a broker it does nothing at all and opens
// no socket; with unusable settings it shows one message and stays off.
#include <memory>
#include <string>

#include "logger/app/mqtt_window.h"
#include "logger/app/win32_outbox_file.h"
#include "logger/core/caller_logger.h"
#include "logger/core/tray_tip.h"
#include "logger/desk/desk_link.h"
#include "win32/system_tray.h"

namespace qv590::logger {

// What other desks tell of their calls, for the call history (subscribe=1).
class OfficeHistory {
 public:
  virtual ~OfficeHistory() = default;
  // Another desk's call, as the logger took it (record) and as it came (received: its desk and id).
  virtual void OnCallFromElsewhere(const CallRecord& record, const ReceivedCall& received) = 0;
  virtual void OnOutcomeFromElsewhere(const OutcomeMessage& message) = 0;
  virtual void OnDoneFromElsewhere(const DoneMessage& message) = 0;
  virtual void OnRecentFromElsewhere(const RecentMessage& message) = 0;
};

class MqttDesk final : public logger::DeskLinkSink {
 public:
  // tray is the program's icon; tip, its text, takes the broker's line.
  MqttDesk(LoggerPlatform& platform, CallerLogger& logger, win32::CSystemTray& tray, TrayTip& tip);
  ~MqttDesk() override;
  MqttDesk(const MqttDesk&) = delete;
  MqttDesk& operator=(const MqttDesk&) = delete;

  // settings: the [mqtt] part of the file at settingsPath, beside the program in directory.
  void Start(HINSTANCE instance, HWND dialog, SettingsReading& settings, const std::wstring& settingsPath,
             const std::wstring& directory);
  // The listener of the logger's calls while the desk is linked; null otherwise.
  CallListener* Listener();
  // The link while the desk is linked, for the history's messages; null otherwise.
  DeskLink* Link() { return link_.get(); }
  // Told of what other desks say of their calls; null for none.
  void SetHistory(OfficeHistory* history) { history_ = history; }
  // Says goodbye to the broker (status offline, DISCONNECT) without waiting for it.
  void Stop();

  void OnReceivedCall(const ReceivedCall& call) override;
  void OnReceivedOutcome(const OutcomeMessage& message) override;
  void OnReceivedDone(const DoneMessage& message) override;
  void OnReceivedRecent(const RecentMessage& message) override;
  void OnStatusChanged(const qv590::mqtt::LinkStatus& status) override;

 private:
  void Link(HINSTANCE instance, const qv590::logger::MqttSettings& settings, const std::wstring& directory);
  // The system's TLS for broker=mqtts://, with the authority of cafile=; a problem with either makes the
  // settings unusable.
  void SetUpTls(qv590::logger::SettingsReading& reading, const std::wstring& directory);

  LoggerPlatform& platform_;
  CallerLogger& logger_;
  win32::CSystemTray& tray_;
  TrayTip& tip_;
  MqttSettings settings_;  // what the tray tip names (host, desk); never the password
  unsigned told_ = 0;      // the kinds of problem a balloon has shown, one bit each
  Win32OutboxFile outboxFile_;
  std::unique_ptr<TlsSetup> tls_;
  std::unique_ptr<MqttWindow> window_;
  std::unique_ptr<qv590::logger::DeskLink> link_;
  bool winsockStarted_ = false;
  OfficeHistory* history_ = nullptr;
};

}  // namespace qv590::logger
