#pragma once
// Ringbook's calls on every desk: reads [mqtt] from ringbook.ini beside the program once at start and, when
// a broker is set, links this desk to it. Without a broker it does nothing at all and opens no socket;
// with unusable settings it shows one message and stays off.
#include "logger/app/mqtt_window.h"

#include <memory>

#include "logger/caller_logger.h"
#include "logger/mqtt/desk_link.h"
#include "logger/app/win32_outbox_file.h"

namespace qv590::logger {

class MqttDesk final : public logger::ReceivedCallSink {
 public:
  MqttDesk(LoggerPlatform& platform, CallerLogger& logger);
  ~MqttDesk() override;
  MqttDesk(const MqttDesk&) = delete;
  MqttDesk& operator=(const MqttDesk&) = delete;

  void Start(HINSTANCE instance, HWND dialog);
  // Says goodbye to the broker (status offline, DISCONNECT) without waiting for it.
  void Stop();

  void OnReceivedCall(int lineNumber, const std::wstring& number, const LocalTime& time,
                      const std::string& name) override;

 private:
  void Link(HINSTANCE instance, const qv590::logger::MqttSettings& settings, const std::wstring& directory);

  LoggerPlatform& platform_;
  CallerLogger& logger_;
  Win32OutboxFile outboxFile_;
  std::unique_ptr<MqttWindow> window_;
  std::unique_ptr<qv590::logger::DeskLink> link_;
  bool winsockStarted_ = false;
};

}  // namespace qv590::logger
