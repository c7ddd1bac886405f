/*
 * Turns the settings and the desk's topics into the config messages from which a hub learns of the
 * desk. A table of entities drives it: DiscoveryMessages copies the table, adds the missed-calls
 * sensor when asked, and lets one ConfigWriter write both the members of an entity and those
 * shared by the whole device. Both layouts, one message per entity or one for the device, go
 * through that writer, so an entity keeps the same ids in either.
 */
#include "logger/desk/discovery.h"

#include "base/ascii_text.h"
#include "base/flat_json.h"
#include "base/joined_text.h"
#include "base/utf8.h"
#include "logger/desk/line_states.h"

namespace qv590::logger {

using qv590::JsonWriter;

namespace {

constexpr char kProgram[] = "Ringbook";
constexpr char kModel[] = "QV590";
// The hub takes only event types announced here, so a new type must be listed before it is
// published.
constexpr std::string_view kEventTypes[] = {"incoming", "missed"};

enum class EntityKind { Calls, Box, Line, Missed };

struct Entity {
  EntityKind kind;
  const char* component;  // the hub's platform
  const char* object;     // in ids and legacy topics
  const char* name;       // as the hub shows it
  int line;               // Line only: 1-4
};

constexpr Entity kEntities[] = {
    {EntityKind::Calls, "event", "calls", "Calls", 0},  {EntityKind::Box, "binary_sensor", "box", "Box", 0},
    {EntityKind::Line, "sensor", "line1", "Line 1", 1}, {EntityKind::Line, "sensor", "line2", "Line 2", 2},
    {EntityKind::Line, "sensor", "line3", "Line 3", 3}, {EntityKind::Line, "sensor", "line4", "Line 4", 4},
};
// Two entities for the calls and the box, plus one for each line: changing kLineCount stops the
// build until the table follows.
static_assert(std::size(kEntities) == 2 + kLineCount);
// With the call history: how many of this desk's missed calls nobody has marked done.
constexpr Entity kMissedEntity{EntityKind::Missed, "sensor", "missed", "Missed calls not done", 0};

// Takes a whole code point, so a letter outside ASCII never matches, and what does match fits in
// one char.
bool IsNodeCharacter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// A hub's entity ids are lower case letters, digits and '_'.
std::string EntityIdPart(std::string_view node) {
  std::string id(node);
  // "ringbook_Front-2" becomes "ringbook_front_2".
  for (char& c : id) c = c == '-' ? '_' : LowerAscii(c);
  return id;
}

// Keeps references to the settings, topics and software, so it must not outlive them;
// DiscoveryMessages uses it only within one call.
class ConfigWriter {
 public:
  ConfigWriter(const MqttSettings& settings, const DeskTopics& topics, const SoftwareInfo& software)
      : settings_(settings),
        topics_(topics),
        software_(software),
        node_(DiscoveryNodeId(settings.desk)),
        entityNode_(EntityIdPart(node_)) {}

  const std::string& Node() const { return node_; }

  // The device, the origin and where the desk says it is there: in every config message.
  void Common(JsonWriter& writer) const {
    // The hub groups entities by this id, which is what makes separate legacy messages show up as
    // one device.
    const std::string_view ids[] = {node_};
    writer.Object("dev")
        .Strings("ids", ids)
        .String("name", Joined({kProgram, " ", settings_.desk}))
        .String("mf", kProgram)
        .String("mdl", kModel)
        .String("sw", software_.version)
        .End();
    writer.Object("o").String("name", kProgram).String("sw", software_.version).String("url", software_.url).End();
    writer.String("availability_topic", topics_.status)
        .String("payload_available", "online")
        .String("payload_not_available", "offline");
  }

  void EntityMembers(JsonWriter& writer, const Entity& entity) const {
    writer.String("name", entity.name);
    switch (entity.kind) {
      case EntityKind::Calls: writer.Strings("event_types", kEventTypes).String("state_topic", topics_.event); break;
      case EntityKind::Box:
        writer.String("device_class", "connectivity")
            .String("state_topic", topics_.box)
            .String("payload_on", "online")
            .String("payload_off", "offline");
        break;
      case EntityKind::Line:
        writer.String("device_class", "enum")
            .Strings("options", HubLineStates())
            .String("state_topic", topics_.lines[static_cast<std::size_t>(entity.line - 1)]);
        break;
      case EntityKind::Missed: writer.String("state_class", "measurement").String("state_topic", topics_.missed); break;
    }
    // The unique id keeps the node's own spelling, the entity id the folded one: for desk
    // "Front-2" the box gets "ringbook_Front-2_box" and "binary_sensor.ringbook_front_2_box".
    writer.String("unique_id", Joined({node_, "_", entity.object}))
        .String("default_entity_id", Joined({entity.component, ".", entityNode_, "_", entity.object}));
  }

 private:
  const MqttSettings& settings_;
  const DeskTopics& topics_;
  const SoftwareInfo& software_;
  // Must stay declared before entityNode_, which is initialized from it.
  std::string node_;
  std::string entityNode_;  // node_ as a hub's entity ids spell it
};

}  // namespace

std::string DiscoveryNodeId(std::string_view desk) {
  std::string node = "ringbook_";
  for (std::size_t at = 0; at < desk.size();) {
    // The decoder moves the position past a whole character, so "Büro" gives "ringbook_B_ro", with
    // one '_' for the two bytes of the 'ü'. Setting the position from the start after a failure
    // guarantees the loop goes on by one byte.
    const std::size_t start = at;
    const std::optional<char32_t> c = DecodeUtf8(desk, at);
    if (!c) at = start + 1;  // settings are valid UTF-8; a stray byte is one character
    node += c && IsNodeCharacter(*c) ? static_cast<char>(*c) : '_';
  }
  return node;
}

std::vector<TopicMessage> DiscoveryMessages(const MqttSettings& settings, const DeskTopics& topics,
                                            const SoftwareInfo& software, bool missedCalls) {
  const ConfigWriter config(settings, topics, software);
  std::vector<Entity> entities(std::begin(kEntities), std::end(kEntities));
  if (missedCalls) entities.push_back(kMissedEntity);
  std::vector<TopicMessage> messages;
  if (settings.discoveryLegacy) {
    // Each message has to stand alone here, so the shared members are repeated in every one, and
    // the component is told by the topic instead of by a "p" member.
    for (const Entity& entity : entities) {
      JsonWriter writer;
      config.EntityMembers(writer, entity);
      config.Common(writer);
      messages.push_back(
          {Joined({settings.discovery, "/", entity.component, "/", config.Node(), "/", entity.object, "/config"}),
           writer.Finish()});
    }
    return messages;
  }
  JsonWriter writer;
  // Written once at the top level, outside "cmps", so the availability applies to every component.
  // Inside "cmps" the object names are the keys and must differ from each other.
  config.Common(writer);
  writer.Object("cmps");
  for (const Entity& entity : entities) {
    writer.Object(entity.object).String("p", entity.component);
    config.EntityMembers(writer, entity);
    writer.End();
  }
  messages.push_back({Joined({settings.discovery, "/device/", config.Node(), "/config"}), writer.Finish()});
  return messages;
}

}  // namespace qv590::logger
