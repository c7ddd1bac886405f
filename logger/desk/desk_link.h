#pragma once
// This desk on the broker: publishes its calls (through the outbox, so none is lost), the box's USB state
// and its own presence, hands calls from other desks to the logger, each id once and only after checking them
// as input from a stranger, and says how it stands with the broker. With a hub's discovery configured it also
// introduces the desk to the hub (at every connection, and again a few seconds after the hub says it is
// online) and publishes each line's state and an event for each of its calls and of its missed calls.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "logger/core/call_listener.h"
#include "logger/core/caller_logger.h"
#include "logger/desk/desk_topics.h"
#include "logger/desk/discovery.h"
#include "logger/desk/office_messages.h"
#include "logger/desk/outbox.h"
#include "logger/desk/recent_ids.h"
#include "logger/settings/mqtt_settings.h"
#include "mqtt/client.h"

namespace qv590::logger {

inline constexpr std::size_t kRememberedIds = 10000;  // calls received, for spotting a redelivery
// After the hub says it is online, the desk introduces itself again after a random delay in this range, so a
// hub's restart is not met by every desk at once.
inline constexpr mqtt::Millis kShortestRediscovery = 1000;
inline constexpr mqtt::Millis kLongestRediscovery = 5000;

// A small generator (xorshift32) for that delay: seeded from the clock, or by a test.
class DelayRandom {
 public:
  explicit DelayRandom(std::uint64_t seed);
  // kShortestRediscovery to kLongestRediscovery, both included.
  mqtt::Millis NextDelay();

 private:
  std::uint32_t state_;
};

// The client's options for these settings and their topics: id ringbook-<desk>, kept session, 30 s keep-alive,
// the will.
mqtt::ClientOptions DeskClientOptions(const MqttSettings& settings, const DeskTopics& topics);

// How the desk stands with the broker, in a few words for the tray icon's tip (UTF-8): "MQTT: connected",
// "MQTT: broker refused the password", "MQTT: cannot reach <host>" ...
std::string DeskStatusText(const mqtt::LinkStatus& status, const MqttSettings& settings);
// Whether the status is one the user must act on (the broker refuses the desk, or its name is in use
// elsewhere), rather than one that passes by itself.
bool IsDeskProblem(const mqtt::LinkStatus& status);

class DeskLinkSink {
 public:
  virtual ~DeskLinkSink() = default;
  virtual void OnReceivedCall(const ReceivedCall& call) = 0;
  // What became of another desk's call, and a call marked done by another desk or a board (subscribe=1).
  virtual void OnReceivedOutcome(const OutcomeMessage& /*message*/) {}
  virtual void OnReceivedDone(const DoneMessage& /*message*/) {}
  // One of another desk's recent calls, retained or live (subscribe=1).
  virtual void OnReceivedRecent(const RecentMessage& /*message*/) {}
  virtual void OnStatusChanged(const mqtt::LinkStatus& /*status*/) {}
};

class DeskLink final : public CallListener, public mqtt::ClientListener {
 public:
  DeskLink(MqttSettings settings, mqtt::Transport& transport, OutboxFile& outboxFile, std::wstring outboxPath,
           DeskLinkSink& sink, SoftwareInfo software = {});

  // Queues the calls an earlier run left in the outbox, then connects; the delay's generator is seeded from now.
  void Start(mqtt::Millis now);
  // A test's own seed for the delay's generator, in place of the clock's.
  void SeedDelay(std::uint64_t seed) { random_ = DelayRandom(seed); }
  // The desk says "offline" and leaves cleanly; the outbox is left holding only the calls not delivered.
  void Stop();
  mqtt::Client& MqttClient() { return client_; }

  void OnCallLogged(const CallRecord& call) override;
  // What the history learnt of a call of this desk's box, and a call this desk marked done (publish=1).
  void PublishOutcome(const OutcomeMessage& message);
  void PublishDone(const DoneMessage& message);
  // How many of this desk's missed calls are not done (retained, the latest again at every connection); from the
  // first count on, a hub's discovery also shows it as a sensor.
  void PublishMissedCount(int count);
  // One of this desk's last calls in its slot (0-49; retained): sent when connected; one that changed while away
  // goes once connected, the latest only.
  void PublishRecent(int slot, const RecentMessage& message);
  void OnBoxStateChanged(bool online) override;
  void OnLineEvent(int lineNumber, int code, std::int32_t data) override;

  void OnConnected() override;
  void OnMessage(const mqtt::PublishPacket& message, mqtt::Millis now) override;
  void OnDelivered(std::uint64_t token) override;
  void OnStatusChanged(const mqtt::LinkStatus& status) override;
  void OnAlarm(mqtt::Millis now) override;

 private:
  // A call of this desk's box, as its events carry it.
  struct EventCall {
    int line = 0;
    std::string number;
    std::string calldate;
    std::string id;
  };

  bool Discovering() const { return !settings_.discovery.empty(); }
  void OnCallFromElsewhere(const mqtt::PublishPacket& message, mqtt::Millis now);
  // An outcome or done message of another desk: checked, then handed on; false when the topic is neither.
  bool OnOfficeMessage(const mqtt::PublishPacket& message);
  void OnHubStatus(const mqtt::PublishPacket& message, mqtt::Millis now);
  void PublishDiscovery();
  void PublishCall(std::string payload, std::uint64_t token);
  void PublishEvent(std::string_view type, const EventCall& call);
  // <topic>/desk/<one level>/call
  bool IsDeskCallTopic(std::string_view topic) const;
  void PublishLine(std::size_t index);
  // recentSlots_[slot] to <desk>/recent/<slot>, retained.
  void PublishRecentSlot(int slot);

  MqttSettings settings_;
  DeskTopics topics_;
  mqtt::Client client_;
  Outbox outbox_;
  DeskLinkSink& sink_;
  SoftwareInfo software_;
  std::optional<bool> boxOnline_;
  RecentIds seenIds_{kRememberedIds};
  DelayRandom random_{0};
  bool rediscoveryWaits_ = false;  // the hub said it is online, and the alarm for introducing the desk is set
  // Each line's last state; with discovery also its last call from this desk's box while it may still be
  // missed (until it is answered or reported missed).
  std::array<std::string, kLineCount> lineStates_;
  std::array<std::optional<EventCall>, kLineCount> missable_;
  std::optional<int> missedCount_;                     // the call history's count, once it has told one
  std::array<std::string, kRecentSlots> recentSlots_;  // the latest payload of each slot
  std::uint64_t recentWaiting_ = 0;                    // one bit per slot not yet sent since it changed
};

}  // namespace qv590::logger
