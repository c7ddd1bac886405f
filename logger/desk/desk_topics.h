#pragma once
// The topics of one desk on the broker, made once from its settings.
#include <array>
#include <string>

#include "device/device_types.h"
#include "logger/settings/mqtt_settings.h"

namespace qv590::logger {

struct DeskTopics {
  explicit DeskTopics(const MqttSettings& settings);
  std::string call;                           // <topic>/call: every desk's calls
  std::string deskCall;                       // <topic>/desk/<desk>/call: this desk's, under its own level
  std::string deskCalls;                      // <topic>/desk/+/call: the filter for every desk's own level
  std::string box;                            // <topic>/desk/<desk>/box
  std::string status;                         // <topic>/desk/<desk>/status
  std::string event;                          // <topic>/desk/<desk>/event
  std::array<std::string, kLineCount> lines;  // <topic>/desk/<desk>/line/<n>, n 1-4
  std::string hubStatus;                      // <discovery>/status, the hub's birth and will; empty without discovery
  std::string outcome;                        // <topic>/desk/<desk>/outcome
  std::string done;                           // <topic>/desk/<desk>/done
  std::string missed;                         // <topic>/desk/<desk>/missed, the count of missed calls not done
  std::string desks;                          // <topic>/desk/, before any desk's name
  std::string outcomes;                       // <topic>/desk/+/outcome
  std::string dones;                          // <topic>/desk/+/done
  std::string recent;                         // <topic>/desk/<desk>/recent/, before the slot's number
  std::string recents;                        // <topic>/desk/+/recent/+
};

}  // namespace qv590::logger
