/*
 * Pins the exact topics and JSON payloads that DiscoveryMessages announces to Home Assistant, and
 * the state words HubLineState gives for events of the box. Each discovery test builds settings
 * with HubSettings and passes the same settings to DeskTopics and DiscoveryMessages, so the state
 * topics inside a payload belong to the desk in its config topic. Payloads are compared as text,
 * which makes member order and escaping part of what is tested, not just the values. The legacy
 * flag switches from one config for the whole device to one config per entity, and both forms are
 * checked. The state words of the last test are the same five that the line sensors list as their
 * options.
 */
#include "logger/desk/discovery.h"

#include <gtest/gtest.h>

#include "device/device_event.h"
#include "logger/desk/line_states.h"

namespace qv590::logger {
namespace {

// With legacy false a test gets one config for the device, with true one per entity. The discovery
// prefix becomes the first level of the config topics, while the topic "office" starts the state
// topics.
MqttSettings HubSettings(std::string desk, bool legacy = false) {
  MqttSettings settings;
  settings.topic = "office";
  settings.desk = std::move(desk);
  settings.discovery = "homeassistant";
  settings.discoveryLegacy = legacy;
  return settings;
}

// The version shows up twice in a payload, as "sw" of the device and of the origin; the address
// goes only into the origin.
const SoftwareInfo kSoftware{"1.0.2", "https://ringbook.example/home"};

// The node id is one level of the config topic, so '/', '+' and '#' must not get through: they
// would split the level or act as MQTT wildcards. Replacement goes by character and not by byte,
// so the four bytes of an emoji give a single '_', while the eight ASCII signs of the last case
// give eight.
TEST(Discovery, TheNodeIdKeepsOnlyLettersDigitsUnderscoresAndHyphens) {
  const std::pair<std::string, std::string> cases[] = {
      {"front-desk_2", "ringbook_front-desk_2"},
      {"Front desk", "ringbook_Front_desk"},
      {"a.b:c\"d", "ringbook_a_b_c_d"},
      {"Caf\xC3\xA9", "ringbook_Caf_"},    // one character, two bytes: one '_'
      {"\xF0\x9F\x93\x9E", "ringbook__"},  // beyond the Basic Multilingual Plane: one '_'
      {"x\xFFy", "ringbook_x_y"},          // a stray byte is one character
      {"../+#/{}", "ringbook_" + std::string(8, '_')},
  };
  for (const auto& [desk, node] : cases) EXPECT_EQ(DiscoveryNodeId(desk), node) << desk;
}

// Three spellings of the desk meet here. "Front desk" stays as it is in names and state topics,
// becomes "Front_desk" in the config topic and unique_id, and "front_desk" in default_entity_id.
TEST(Discovery, OneDeviceConfigHoldsTheDeviceTheOriginTheAvailabilityAndEveryComponent) {
  const MqttSettings settings = HubSettings("Front desk");
  const auto messages = DiscoveryMessages(settings, DeskTopics(settings), kSoftware);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].topic, "homeassistant/device/ringbook_Front_desk/config");
  // Template for one line sensor. Capital N is the placeholder and occurs four times, so no other
  // text in the template may contain that letter.
  const std::string line = R"({"p":"sensor","name":"Line N","device_class":"enum",)"
                           R"("options":["idle","ringing","off-hook","no-line","disabled"],)"
                           R"("state_topic":"office/desk/Front desk/line/N","unique_id":"ringbook_Front_desk_lineN",)"
                           R"("default_entity_id":"sensor.ringbook_front_desk_lineN"})";
  // Each part starts with a comma because the lines follow the "box" component directly.
  std::string lines;
  for (const char n : {'1', '2', '3', '4'}) {
    std::string one = line;
    // The search resumes at the position just overwritten; it now holds a digit, so find moves on
    // to the next N and the loop ends.
    for (std::size_t at = one.find('N'); at != std::string::npos; at = one.find('N', at)) one[at] = n;
    lines += std::string(",\"line") + n + "\":" + one;
  }
  const std::string expected =
      R"({"dev":{"ids":["ringbook_Front_desk"],"name":"Ringbook Front desk","mf":"Ringbook","mdl":"QV590",)"
      R"("sw":"1.0.2"},"o":{"name":"Ringbook","sw":"1.0.2","url":"https://ringbook.example/home"},)"
      R"("availability_topic":"office/desk/Front desk/status","payload_available":"online",)"
      R"("payload_not_available":"offline","cmps":{)"
      R"("calls":{"p":"event","name":"Calls","event_types":["incoming","missed"],)"
      R"("state_topic":"office/desk/Front desk/event","unique_id":"ringbook_Front_desk_calls",)"
      R"("default_entity_id":"event.ringbook_front_desk_calls"},)"
      R"("box":{"p":"binary_sensor","name":"Box","device_class":"connectivity",)"
      R"("state_topic":"office/desk/Front desk/box","payload_on":"online","payload_off":"offline",)"
      R"("unique_id":"ringbook_Front_desk_box","default_entity_id":"binary_sensor.ringbook_front_desk_box"})" +
      lines + "}}";
  EXPECT_EQ(messages[0].payload, expected);
  // The equality above already implies this; the separate check still holds if the expected text
  // is changed.
  EXPECT_EQ(messages[0].payload.find("object_id"), std::string::npos);
}

TEST(Discovery, WithTheCallHistoryASensorCountsTheMissedCallsNotDone) {
  const MqttSettings settings = HubSettings("Front desk");
  const std::string missed =
      R"("missed":{"p":"sensor","name":"Missed calls not done","state_class":"measurement",)"
      R"("state_topic":"office/desk/Front desk/missed","unique_id":"ringbook_Front_desk_missed",)"
      R"("default_entity_id":"sensor.ringbook_front_desk_missed"})";
  const auto without = DiscoveryMessages(settings, DeskTopics(settings), kSoftware);
  const auto with = DiscoveryMessages(settings, DeskTopics(settings), kSoftware, true);
  ASSERT_EQ(with.size(), 1u);
  // The search includes the colon and brace because the plain word "missed" is also an event type
  // of the calls component.
  EXPECT_EQ(without[0].payload.find("missed\":{"), std::string::npos);
  ASSERT_TRUE(with[0].payload.ends_with("," + missed + "}}")) << with[0].payload;
  // Cuts both payloads back to the components they share. The longer one loses the missed
  // component, its leading comma and the two closing braces, hence the 3; the shorter one loses
  // just the two braces. The assertion above makes sure the subtraction cannot wrap below zero.
  EXPECT_EQ(with[0].payload.substr(0, with[0].payload.size() - missed.size() - 3),
            without[0].payload.substr(0, without[0].payload.size() - 2))
      << "the other components as they were";

  // In legacy form the counter is a config of its own, placed last: calls, box and four lines take
  // indexes 0 to 5, so it is number 6 of seven.
  const MqttSettings legacy = HubSettings("Front desk", true);
  const auto each = DiscoveryMessages(legacy, DeskTopics(legacy), kSoftware, true);
  ASSERT_EQ(each.size(), 7u);
  EXPECT_EQ(each[6].topic, "homeassistant/sensor/ringbook_Front_desk/missed/config");
}

TEST(Discovery, EveryTextInTheConfigIsEscaped) {
  const MqttSettings settings = HubSettings("say \"hi\"\\");
  const auto messages = DiscoveryMessages(settings, DeskTopics(settings), {"1\"", "u\\"});
  ASSERT_EQ(messages.size(), 1u);
  const std::string& payload = messages[0].payload;
  EXPECT_NE(payload.find(R"("name":"Ringbook say \"hi\"\\")"), std::string::npos) << payload;
  EXPECT_NE(payload.find(R"("state_topic":"office/desk/say \"hi\"\\/box")"), std::string::npos) << payload;
  EXPECT_NE(payload.find(R"("sw":"1\"")"), std::string::npos) << payload;
  EXPECT_NE(payload.find(R"("url":"u\\")"), std::string::npos) << payload;
  EXPECT_EQ(messages[0].topic, "homeassistant/device/ringbook_say__hi__/config");
}

TEST(Discovery, LegacyGivesOneConfigPerEntityEachWithTheDeviceOriginAndAvailability) {
  const MqttSettings settings = HubSettings("front-desk", true);
  const auto messages = DiscoveryMessages(settings, DeskTopics(settings), kSoftware);
  // The tail shared by the legacy configs, including the brace that closes the object. Without a
  // device config around them, each entity must carry the device, origin and availability itself.
  const std::string common =
      R"("dev":{"ids":["ringbook_front-desk"],"name":"Ringbook front-desk","mf":"Ringbook","mdl":"QV590",)"
      R"("sw":"1.0.2"},"o":{"name":"Ringbook","sw":"1.0.2","url":"https://ringbook.example/home"},)"
      R"("availability_topic":"office/desk/front-desk/status","payload_available":"online",)"
      R"("payload_not_available":"offline"})";
  // The order matters, as messages are matched by index; it is the order of the components in the
  // device config.
  const std::vector<std::string> topics = {
      "homeassistant/event/ringbook_front-desk/calls/config",
      "homeassistant/binary_sensor/ringbook_front-desk/box/config",
      "homeassistant/sensor/ringbook_front-desk/line1/config",
      "homeassistant/sensor/ringbook_front-desk/line2/config",
      "homeassistant/sensor/ringbook_front-desk/line3/config",
      "homeassistant/sensor/ringbook_front-desk/line4/config",
  };
  ASSERT_EQ(messages.size(), topics.size());
  for (std::size_t i = 0; i < topics.size(); ++i) {
    EXPECT_EQ(messages[i].topic, topics[i]);
    EXPECT_TRUE(messages[i].payload.ends_with("," + common)) << messages[i].payload;
    EXPECT_EQ(messages[i].payload.find("\"p\":"), std::string::npos) << "the topic names the component";
  }
  // The first and last messages are compared whole. The hyphen of "front-desk" stays in unique_id
  // but becomes '_' in default_entity_id, because entity ids in Home Assistant take only lowercase
  // letters, digits and underscores.
  EXPECT_EQ(messages[0].payload,
            R"({"name":"Calls","event_types":["incoming","missed"],"state_topic":"office/desk/front-desk/event",)"
            R"("unique_id":"ringbook_front-desk_calls","default_entity_id":"event.ringbook_front_desk_calls",)" +
                common);
  EXPECT_EQ(messages[5].payload,
            R"({"name":"Line 4","device_class":"enum","options":["idle","ringing","off-hook","no-line","disabled"],)"
            R"("state_topic":"office/desk/front-desk/line/4","unique_id":"ringbook_front-desk_line4",)"
            R"("default_entity_id":"sensor.ringbook_front_desk_line4",)" +
                common);
}

// An empty result means the event says nothing about the line's state. Data is read as a line
// state only with EVT_LINE_STATE: a talk time of 4 or a dialled 7 gives nothing, and so do the
// unknown codes 0, 12 and -1. Polarity makes no difference to the result. A new state word would
// also have to join the options of the line sensors, since an enum sensor accepts only listed
// values.
TEST(LineStates, EachEventOfTheBoxGivesTheLinesStateOrNothing) {
  struct Case {
    int code;
    std::int32_t data;
    std::optional<std::string_view> state;
  };
  const Case cases[] = {
      {EVT_LINE_STATE, LS_RING, "ringing"},
      {EVT_LINE_STATE, LS_RING_OFF, "idle"},
      {EVT_LINE_STATE, LS_HOOK_ON_PR_POS, "idle"},
      {EVT_LINE_STATE, LS_HOOK_ON_PR_NEG, "idle"},
      {EVT_LINE_STATE, LS_HOOK_ON_NOPR, "idle"},
      {EVT_LINE_STATE, LS_HOOK_OFF_PR_POS, "off-hook"},
      {EVT_LINE_STATE, LS_HOOK_OFF_PR_NEG, "off-hook"},
      {EVT_LINE_STATE, LS_NO_LINE, "no-line"},
      {EVT_LINE_STATE, LS_NO_HOOK_PR_POS, "idle"},
      {EVT_LINE_STATE, LS_NO_HOOK_PR_NEG, "idle"},
      {EVT_LINE_STATE, LS_NO_HOOK_NOPR, "idle"},
      {EVT_LINE_STATE, 0, std::nullopt},
      {EVT_LINE_STATE, 12, std::nullopt},
      {EVT_LINE_STATE, -1, std::nullopt},
      {EVT_USB_ENABLE, 0, "idle"},
      {EVT_USB_DISABLE, 0, "disabled"},
      {EVT_MISSED_CALL, 0, std::nullopt},
      {EVT_CALLER_ID, 0, std::nullopt},
      {EVT_TALK_TIME, 4, std::nullopt},
      {EVT_DIAL_DIGIT, 7, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(HubLineState(c.code, c.data), c.state) << c.code << " " << c.data;
}

}  // namespace
}  // namespace qv590::logger
