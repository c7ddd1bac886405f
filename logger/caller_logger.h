#pragma once
// The logger dialog's handler of the device event: logs each caller, shows it and opens its web page.
#include <cstdint>
#include <optional>
#include <string>

#include "device/device_api.h"
#include "logger/call_listener.h"
#include "device/device_event.h"
#include "logger/logger_platform.h"
#include "logger/logger_view.h"
#include "logger/peer_pages.h"
#include "logger/url_setting.h"

namespace qv590::logger {

// At most this many names are tried for one call's log file before the file is given up.
inline constexpr int kLogFileNameTries = 10000;

// A call from another desk, as the desk link checked it.
struct ReceivedCall {
  int lineNumber;            // 1-4
  std::wstring number;       // as received
  std::string numberUtf8;    // the same, as it travelled
  LocalTime time;            // its calldate
  std::uint64_t receivedAt;  // a monotonic clock in milliseconds
};

class CallerLogger {
 public:
  CallerLogger(DeviceApi& device, LoggerPlatform& platform, LoggerView& view, const UrlSetting& url);

  void OnDeviceEvent(const DeviceEvent& event);  // acts on 9, 238, 255 only
  int CallCounter() const;                       // callCounter
  // Told of every call from the box and every USB state change; null for none.
  void SetListener(CallListener* listener);
  // A call from another desk: logged, shown and counted like a caller ID from the box, with its line and time.
  // The field and the address carry the number as received (the address as percent-encoded UTF-8); the log
  // record, 8-bit like every record, its form in the system code page. Its page opens only when its time is
  // near this desk's clock and few pages opened for other desks' calls in the last minute (PeerPageGate).
  // The listener is not told: it is not this desk's call.
  void LogCallFromElsewhere(const ReceivedCall& call);

 private:
  // One number in the three forms a call uses.
  struct CallNumber {
    std::wstring shown;        // fields 1000 and what the listener hears
    std::string record;        // the log record's 8-bit text
    std::string addressBytes;  // percent-encoded into the address
  };

  void OnCallerId(int line);
  void OnUsbStateChanged(bool enabled);
  // Steps 4-12 of a caller ID: log file, fields, counter, and the address when openPage.
  LoggedCall LogCall(int lineNumber, const CallNumber& number, const LocalTime& time, bool openPage);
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
  PeerPageGate peerPages_;
};

}  // namespace qv590::logger
