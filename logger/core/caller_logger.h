#pragma once
// The logger dialog's handler of the device event: logs each caller, shows it and opens its web page.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
  std::optional<int> utcOffsetMinutes = std::nullopt;  // how far the sender's clock was ahead of UTC; nullopt: not sent
  std::string desk = {};  // the desk whose box took it, and its id there, as the message named them
  std::string id = {};
};

// What an office adds to the logger, from ringbook.ini; each part null (or empty) while its feature is off.
struct Office {
  // This desk's name (UTF-8): the {desk} of an address template and the desk of every call's id.
  std::string desk;
  // Whether an "Open URL:" text with a placeholder is an address template (Ringbook is configured); when not,
  // every text is followed by "?tel=..." as it always was.
  bool templates = false;
  CallDirectory* directory = nullptr;    // names callers and forms their international numbers
  CallNotifier* notifier = nullptr;      // told of every call with the text of its notice
  std::vector<CallListener*> listeners;  // told of every call from the box and every USB state change
};

class CallerLogger {
 public:
  CallerLogger(DeviceApi& device, LoggerPlatform& platform, LoggerView& view, const UrlSetting& url);

  // Acts on 9, 238, 255 only; the listeners also hear of 8, 170, 187, 238 and 255 on lines 1-4 (OnLineEvent).
  void OnDeviceEvent(const DeviceEvent& event);
  int CallCounter() const;  // callCounter
  // What the office adds to the logger; set again whenever a part of it starts or stops.
  void SetOffice(Office office);
  // The box's state as the library's start found it, for the listeners: a box that is there at start sends no
  // USB event, so without this no listener would know until the box changed.
  void AnnounceBox(bool online);
  // A call from another desk: logged, shown and counted like a caller ID from the box, with its line and time.
  // The field and the address carry the number as received (the address as percent-encoded UTF-8); the log
  // record, 8-bit like every record, its form in the system code page. Its page opens only when its time is
  // near this desk's clock and few pages opened for other desks' calls in the last minute (PeerPageGate).
  // Its name is this desk's own for the number, else the message's. The listener is not told: it is not this
  // desk's call; the record is returned instead.
  CallRecord LogCallFromElsewhere(const ReceivedCall& call);

 private:
  void OnCallerId(int line);
  void OnUsbStateChanged(bool enabled);

  // Steps 4-12 of a caller ID: log file, fields, counter, the address when openPage; then the notice. The record
  // comes with its number in every form, its time and whether it is from elsewhere; the rest is filled in here.
  void LogCall(CallRecord& call, bool openPage, std::string knownName = {});
  // The address of step 12: urlBase followed by the call's query, or the template filled in; nothing when a
  // template makes no web address. Returns the address opened; empty for none.
  std::wstring OpenCallAddress(const CallRecord& call);
  // Writes the call's log file under the first free counter from callCounter on; returns the counter used (its
  // name in call.logFile), or nullopt when every name tried was taken.
  std::optional<int> WriteCallLog(const std::wstring& logDirectory, CallRecord& call);

  DeviceApi& device_;
  LoggerPlatform& platform_;
  LoggerView& view_;
  const UrlSetting& url_;
  int callCounter_ = 0;
  Office office_;
  PeerPageGate peerPages_;
};

}  // namespace qv590::logger
