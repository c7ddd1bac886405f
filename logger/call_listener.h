#pragma once
// What the logger tells others about its calls: each caller ID from the box once it is logged, shown and
// opened, and each change of the box's USB state. The MQTT side listens here.
#include <string>

#include "logger/logger_platform.h"

namespace qv590::logger {

struct LoggedCall {
  int lineNumber;            // 1-4
  std::wstring number;       // as shown in field 1000
  LocalTime time;            // the call's one clock reading
  int counter;               // the callCounter value its log file carries
  std::wstring logFileName;  // as shown in field 1003
  std::string name;          // UTF-8, from this desk's phonebook or the call's message; empty: not known
};

class CallListener {
 public:
  virtual ~CallListener() = default;
  virtual void OnCallLogged(const LoggedCall& call) = 0;
  virtual void OnBoxStateChanged(bool online) = 0;
};

}  // namespace qv590::logger
