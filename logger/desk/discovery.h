#pragma once
// How this desk introduces itself to a hub with MQTT discovery (Home Assistant's format): one retained config
// message for the device and its entities, or one per entity for hubs that need that (legacy). The entities are
// the calls (an event entity), the box (connectivity) and the four lines (their states), all read from this
// desk's own topics.
#include <string>
#include <string_view>
#include <vector>

#include "logger/desk/desk_topics.h"
#include "logger/settings/mqtt_settings.h"

namespace qv590::logger {

// What the device and origin blocks say of the program.
struct SoftwareInfo {
  std::string version;  // the project's version
  std::string url;      // the project's home page
};

struct TopicMessage {
  std::string topic;
  std::string payload;
  bool operator==(const TopicMessage&) const = default;
};

// ringbook_<desk> with every character of the desk but A-Z a-z 0-9 '_' '-' replaced by '_': the device's id in
// discovery topics and entity ids.
std::string DiscoveryNodeId(std::string_view desk);

// The config messages for these settings (settings.discovery set): <prefix>/device/<node>/config, or with
// discoveryLegacy one <prefix>/<component>/<node>/<object>/config per entity. Each is sent retained at QoS 1.
// missedCalls (the call history is on) adds the sensor "Missed calls not done", read from <desk>/missed.
std::vector<TopicMessage> DiscoveryMessages(const MqttSettings& settings, const DeskTopics& topics,
                                            const SoftwareInfo& software, bool missedCalls = false);

}  // namespace qv590::logger
