#pragma once
// The logger dialog's handler of the device event: logs each caller, shows it and opens its web page.
#include <optional>
#include <string>

#include "device/device_api.h"
#include "logger/call_listener.h"
#include "logger/call_names.h"
#include "device/device_event.h"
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
  // Names callers and forms their international numbers; null for none.
  void SetDirectory(CallDirectory* directory);
  // Told of every call with the text of its notice; null for none.
  void SetNotifier(CallNotifier* notifier);
  // This desk's name (UTF-8), for the {desk} and {id} of an address template.
  void SetDeskName(std::string desk);
  // Whether an "Open URL:" text with a placeholder is an address template (Ringbook is configured); when not,
  // every text is followed by "?tel=..." as it always was.
  void SetTemplatesEnabled(bool enabled);
  // A call from another desk: logged, shown, counted and opened exactly like a caller ID from the box, with
  // the given line (1-4) and time. Its name is this desk's own for the number, else nameFromMessage (UTF-8,
  // already checked). The listener is not told: it is not this desk's call.
  void LogCallFromElsewhere(int lineNumber, const std::wstring& number, const LocalTime& time,
                            std::string nameFromMessage = {});

 private:
  void OnCallerId(int line);
  void OnUsbStateChanged(bool enabled);
  // Steps 4-12 of a caller ID: log file, fields, counter, address; then the notice.
  LoggedCall LogCall(int lineNumber, const std::string& number, const LocalTime& time, std::string knownName = {});
  // The address of step 12: urlBase followed by the call's query, or the template filled in; nothing when a
  // template makes no web address.
  void OpenCallAddress(const LoggedCall& call, const std::string& ansiNumber, const std::string& utf8Number);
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
  CallDirectory* directory_ = nullptr;
  CallNotifier* notifier_ = nullptr;
  std::string desk_;
  bool templates_ = false;
};

}  // namespace qv590::logger
