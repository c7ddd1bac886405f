#pragma once
// This desk on the broker: publishes its calls (through the outbox, so none is lost), the box's USB state
// and its own presence, hands calls from other desks to the logger, each id once and only after checking them
// as input from a stranger, and says how it stands with the broker.
#include <memory>
#include <string>

#include "logger/call_listener.h"
#include "logger/caller_logger.h"
#include "logger/mqtt/mqtt_settings.h"
#include "logger/mqtt/outbox.h"
#include "logger/mqtt/recent_ids.h"
#include "mqtt/client.h"

namespace qv590::logger {

inline constexpr std::size_t kRememberedIds = 10000;  // calls received, for spotting a redelivery

struct DeskTopics {
  explicit DeskTopics(const MqttSettings& settings);
  std::string call;    // <topic>/call
  std::string box;     // <topic>/desk/<desk>/box
  std::string status;  // <topic>/desk/<desk>/status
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
  virtual void OnStatusChanged(const mqtt::LinkStatus& /*status*/) {}
};

class DeskLink final : public CallListener, public mqtt::ClientListener {
 public:
  DeskLink(MqttSettings settings, mqtt::Transport& transport, OutboxFile& outboxFile, std::wstring outboxPath,
           DeskLinkSink& sink);

  // Queues the calls an earlier run left in the outbox, then connects.
  void Start(mqtt::Millis now);
  // The desk says "offline" and leaves cleanly; the outbox is left holding only the calls not delivered.
  void Stop();
  mqtt::Client& MqttClient() { return client_; }

  void OnCallLogged(const LoggedCall& call) override;
  void OnBoxStateChanged(bool online) override;

  void OnConnected() override;
  void OnMessage(const mqtt::PublishPacket& message, mqtt::Millis now) override;
  void OnDelivered(std::uint64_t token) override;
  void OnStatusChanged(const mqtt::LinkStatus& status) override;

 private:
  MqttSettings settings_;
  DeskTopics topics_;
  mqtt::Client client_;
  Outbox outbox_;
  DeskLinkSink& sink_;
  std::optional<bool> boxOnline_;
  RecentIds seenIds_{kRememberedIds};
};

}  // namespace qv590::logger
