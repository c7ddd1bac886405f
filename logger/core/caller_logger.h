#pragma once
// The logger dialog's handler of the device event: logs each caller, shows it and opens its web page.
#include <cstdint>
#include <optional>
#include <string>

#include "device/device_api.h"
#include "device/device_event.h"
#include "logger/core/call_listener.h"
#include "logger/core/call_names.h"
#include "logger/core/logger_platform.h"
#include "logger/core/logger_view.h"
#include "logger/core/peer_pages.h"
#include "logger/core/url_setting.h"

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
  std::string name;          // the caller's name the message carried (UTF-8, already checked); empty for none
};

class CallerLogger {
 public:
  CallerLogger(DeviceApi& device, LoggerPlatform& platform, LoggerView& view, const UrlSetting& url);

  // Acts on 9, 238, 255 only; the listeners also hear of 8, 170, 187, 238 and 255 on lines 1-4 (OnLineEvent).
  void OnDeviceEvent(const DeviceEvent& event);
  int CallCounter() const;  // callCounter
  // Told of every call from the box and every USB state change; null for none.
  void SetListener(CallListener* listener);
  // The call history, told the same, before the listener; null for none.
  void SetHistory(CallListener* history);
  // Names callers and forms their international numbers; null for none.
  void SetDirectory(CallDirectory* directory);
  // Told of every call with the text of its notice; null for none.
  void SetNotifier(CallNotifier* notifier);
  // This desk's name (UTF-8), for the {desk} and {id} of an address template.
  void SetDeskName(std::string desk);
  const std::string& DeskName() const { return desk_; }
  // Whether an "Open URL:" text with a placeholder is an address template (Ringbook is configured); when not,
  // every text is followed by "?tel=..." as it always was.
  void SetTemplatesEnabled(bool enabled);
  // A call from another desk: logged, shown and counted like a caller ID from the box, with its line and time.
  // The field and the address carry the number as received (the address as percent-encoded UTF-8); the log
  // record, 8-bit like every record, its form in the system code page. Its page opens only when its time is
  // near this desk's clock and few pages opened for other desks' calls in the last minute (PeerPageGate).
  // Its name is this desk's own for the number, else the message's. The listener is not told: it is not this
  // desk's call.
  void LogCallFromElsewhere(const ReceivedCall& call);

 private:
  void OnCallerId(int line);
  void OnUsbStateChanged(bool enabled);
  // One number in the three forms a call uses.
  struct CallNumber {
    std::wstring shown;        // fields 1000 and what the listener hears
    std::string record;        // the log record's 8-bit text
    std::string addressBytes;  // percent-encoded into the address
  };

  // Steps 4-12 of a caller ID: log file, fields, counter, the address when openPage; then the notice.
  LoggedCall LogCall(int lineNumber, const CallNumber& number, const LocalTime& time, bool openPage,
                     std::string knownName = {});
  // The address of step 12: urlBase followed by the call's query, or the template filled in; nothing when a
  // template makes no web address. Returns the address opened; empty for none.
  std::wstring OpenCallAddress(const LoggedCall& call, const std::string& addressBytes, const std::string& utf8Number);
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
  CallListener* history_ = nullptr;
  CallDirectory* directory_ = nullptr;
  CallNotifier* notifier_ = nullptr;
  std::string desk_;
  bool templates_ = false;
  PeerPageGate peerPages_;
};

}  // namespace qv590::logger
