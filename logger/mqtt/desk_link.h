#pragma once
// This desk on the broker: publishes its calls (through the outbox, so none is lost), the box's USB state
// and its own presence, and hands calls from other desks to the logger, each id once.
#include <memory>
#include <string>

#include "mqtt/client.h"
#include "logger/call_listener.h"
#include "logger/mqtt/mqtt_settings.h"
#include "logger/mqtt/outbox.h"
#include "logger/mqtt/recent_ids.h"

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

class ReceivedCallSink {
 public:
  virtual ~ReceivedCallSink() = default;
  // name: the message's caller name (UTF-8, checked), empty when it has none.
  virtual void OnReceivedCall(int lineNumber, const std::wstring& number, const LocalTime& time,
                              const std::string& name) = 0;
};

class DeskLink final : public CallListener, public mqtt::ClientListener {
 public:
  DeskLink(MqttSettings settings, mqtt::Transport& transport, OutboxFile& outboxFile, std::wstring outboxPath,
           ReceivedCallSink& sink);

  // Queues the calls an earlier run left in the outbox, then connects.
  void Start(mqtt::Millis now);
  // The desk says "offline" and leaves cleanly; the outbox is left holding only the calls not delivered.
  void Stop();
  mqtt::Client& client() { return client_; }

  void OnCallLogged(const LoggedCall& call) override;
  void OnBoxStateChanged(bool online) override;

  void OnConnected() override;
  void OnMessage(const std::string& topic, const std::string& payload, bool payloadCut) override;
  void OnDelivered(std::uint64_t token) override;

 private:
  MqttSettings settings_;
  DeskTopics topics_;
  mqtt::Client client_;
  Outbox outbox_;
  ReceivedCallSink& sink_;
  std::optional<bool> boxOnline_;
  RecentIds seenIds_{kRememberedIds};
};

}  // namespace qv590::logger
