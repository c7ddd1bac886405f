#pragma once
// The logger dialog's handler of the device event: logs each caller, shows it and opens its web page.
#include <optional>
#include <string>

#include "device/device_api.h"
#include "device/device_event.h"
#include "logger/call_listener.h"
#include "logger/logger_platform.h"
#include "logger/logger_view.h"
#include "logger/url_setting.h"

namespace qv590::logger {

// At most this many names are tried for one call's log file before the file is given up.
inline constexpr int kLogFileNameTries = 10000;

class CallerLogger {
 public:
  CallerLogger(DeviceApi& device, LoggerPlatform& platform, LoggerView& view, const UrlSetting& url);

  void OnDeviceEvent(const DeviceEvent& event);  // acts on 9, 238, 255 only
  int CallCounter() const;                       // callCounter
  // Told of every call from the box and every USB state change; null for none.
  void SetListener(CallListener* listener);
  // A call from another desk: logged, shown, counted and opened exactly like a caller ID from the box, with
  // the given line (1-4) and time. The listener is not told: it is not this desk's call.
  void LogCallFromElsewhere(int lineNumber, const std::wstring& number, const LocalTime& time);

 private:
  void OnCallerId(int line);
  void OnUsbStateChanged(bool enabled);
  // Steps 4-12 of a caller ID: log file, fields, counter, address.
  LoggedCall LogCall(int lineNumber, const std::string& number, const LocalTime& time);
  // Writes the call's log file under the first free counter from callCounter on; returns the counter used, or
  // nullopt when every name tried was taken.
  std::optional<int> WriteCallLog(const std::wstring& logDirectory, int lineNumber, const LocalTime& time,
                                  const std::string& record);

  DeviceApi& device_;
  LoggerPlatform& platform_;
  LoggerView& view_;
  const UrlSetting& url_;
  int callCounter_ = 0;
  CallListener* listener_ = nullptr;
};

}  // namespace qv590::logger
