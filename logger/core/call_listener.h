#pragma once
// What the logger tells others about its calls: each caller ID from the box once it is logged, shown and
// opened, each change of the box's USB state, and the box's events that say how a line stands. The MQTT side
// listens here.
#include <cstdint>

#include "logger/core/call_record.h"

namespace qv590::logger {

class CallListener {
 public:
  virtual ~CallListener() = default;
  virtual void OnCallLogged(const CallRecord& call) = 0;
  virtual void OnBoxStateChanged(bool online) = 0;
  // An event of the box on line lineNumber (1-4): EVT_LINE_STATE with its line state as data, EVT_MISSED_CALL,
  // EVT_TALK_TIME with its seconds, EVT_USB_ENABLE or EVT_USB_DISABLE (after OnBoxStateChanged).
  virtual void OnLineEvent(int lineNumber, int code, std::int32_t data) = 0;
};

}  // namespace qv590::logger
