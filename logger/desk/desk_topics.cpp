/*
 * Joins the topic prefix, the desk's name and the fixed leaves into finished topic strings, once,
 * when the settings are known.
 */
#include "logger/desk/desk_topics.h"

#include "base/joined_text.h"

namespace qv590::logger {

DeskTopics::DeskTopics(const MqttSettings& settings) : call(Joined({settings.topic, "/call"})) {
  const std::string desk = Joined({settings.topic, "/desk/", settings.desk});
  deskCall = Joined({desk, "/call"});
  deskCalls = Joined({settings.topic, "/desk/+/call"});
  box = Joined({desk, "/box"});
  status = Joined({desk, "/status"});
  event = Joined({desk, "/event"});
  for (std::size_t line = 0; line < lines.size(); ++line) {
    // Index 0 gives '1' and index 3 gives '4'; the view of one char holds a single digit, so this
    // works for up to nine lines.
    const char number = static_cast<char>('1' + line);
    lines[line] = Joined({desk, "/line/", std::string_view(&number, 1)});
  }
  // Without discovery it stays empty instead of becoming a bare "/status".
  if (!settings.discovery.empty()) hubStatus = Joined({settings.discovery, "/status"});
  outcome = Joined({desk, "/outcome"});
  done = Joined({desk, "/done"});
  missed = Joined({desk, "/missed"});
  desks = Joined({settings.topic, "/desk/"});
  outcomes = Joined({desks, "+/outcome"});
  dones = Joined({desks, "+/done"});
  recent = Joined({desk, "/recent/"});
  recents = Joined({desks, "+/recent/+"});
}

}  // namespace qv590::logger
