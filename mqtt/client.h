#pragma once
// An MQTT 3.1.1 client as a state machine: bytes in, bytes out, and a clock. It keeps a connection up
// (reconnecting with a backoff of 1 s doubling to 30 s, for ever; it starts again at 1 s only after a
// connection stayed up for a minute), keeps it alive, subscribes, publishes at QoS 0 and 1, resends
// unacknowledged QoS 1 messages after a reconnect, and says how it stands with the broker. The transport (Winsock on
// window messages, or a test's fake) opens, sends and closes, and reports back; nothing here blocks.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mqtt/packet.h"

namespace qv590::mqtt {

using Millis = std::uint64_t;  // a monotonic clock in milliseconds

inline constexpr Millis kFirstBackoff = 1000;
inline constexpr Millis kLongestBackoff = 30000;
inline constexpr Millis kConnectTimeout = 10000;  // from opening the connection to the broker's CONNACK
inline constexpr Millis kPingTimeout = 10000;     // from PINGREQ to PINGRESP
inline constexpr std::size_t kMaxInFlight = 10;   // QoS 1 messages sent and not yet acknowledged
// A connection that stayed up this long is steady: the backoff starts afresh and earlier losses are forgiven.
inline constexpr Millis kSteadyConnection = 60000;
// Accepted connections the broker closed before they were steady, in a row, that mean another client with the
// same id keeps taking the session over.
inline constexpr int kTakeoversReported = 3;

// How the client stands with the broker, as a user is told it.
struct LinkStatus {
  enum class Kind {
    Connecting,           // starting, or a connection was lost and is being made again
    Connected,            // accepted, and no subscription refused
    Unreachable,          // the last attempt found no broker (name, connection or CONNACK never came)
    Refused,              // the broker answered CONNACK with returnCode
    SubscriptionRefused,  // connected, but a subscription was refused (SUBACK 0x80)
    TakenOver,            // kTakeoversReported accepted connections in a row closed before they were steady
  };
  Kind kind = Kind::Connecting;
  std::uint8_t returnCode = 0;  // Refused only: 1-5 as in 3.1.1, or any other code the broker sent
  bool operator==(const LinkStatus&) const = default;
};

// What the client asks of its connection. Calls never report back from inside themselves: results come
// later through Client::OnOpened, OnReceived and OnClosed.
class Transport {
 public:
  virtual ~Transport() = default;
  virtual void Open() = 0;                        // resolve and connect to the broker
  virtual void Send(std::string_view bytes) = 0;  // queued if the socket is busy
  virtual void Close() = 0;                       // at once; no OnClosed follows
};

class ClientListener {
 public:
  virtual ~ClientListener() = default;
  virtual void OnConnected() = 0;  // the broker accepted the connection
  // A message on a subscribed topic, with its retain flag. payloadCut: it was too long to be held and only its
  // start is here.
  virtual void OnMessage(const PublishPacket& message, Millis now) = 0;
  virtual void OnDelivered(std::uint64_t token) = 0;  // the broker acknowledged a QoS 1 message
  virtual void OnStatusChanged(const LinkStatus& /*status*/) {}
  // The time given to Client::SetAlarm has come (from Client::OnTimer).
  virtual void OnAlarm(Millis /*now*/) {}
};

struct ClientOptions {
  ConnectOptions connect;
  std::vector<std::string> subscriptions;  // at QoS 1, made again on every connection
};

class Client {
 public:
  enum class State { Idle, WaitingToReconnect, Opening, AwaitingConnack, Connected, Stopped };

  Client(ClientOptions options, Transport& transport, ClientListener& listener);
  ~Client();  // wipes the password
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  void Start(Millis now);
  // A clean end: DISCONNECT when connected (so the broker drops the will), then the connection is closed.
  void Stop();
  // QoS 1 messages wait, in order, for a connection; token comes back in OnDelivered. A retained one replaces
  // the waiting (not yet sent) retained one of its topic. QoS 0 messages go only while connected.
  void Publish(std::string topic, std::string payload, std::uint8_t qos, bool retain, std::uint64_t token = 0);

  void OnOpened(Millis now);
  void OnReceived(std::string_view bytes, Millis now);
  void OnClosed(Millis now);  // the connection failed or was lost
  void OnTimer(Millis now);
  // A deadline of the listener's own on the client's clock, so it needs no timer of its own: OnAlarm comes from
  // the first OnTimer at or after it, whatever the connection does meanwhile. A later call replaces it.
  void SetAlarm(Millis at) { alarm_ = at; }
  // When OnTimer next needs to run; nullopt when nothing waits on time.
  std::optional<Millis> NextTimer() const;

  State CurrentState() const { return state_; }
  bool Connected() const { return state_ == State::Connected; }
  const LinkStatus& Status() const { return status_; }
  std::size_t Pending() const { return messages_.size() - first_; }

 private:
  struct Message {
    PublishPacket packet;
    std::uint64_t token = 0;
  };

  void Send(const std::string& bytes, Millis now);
  std::optional<Millis> ConnectionTimer() const;  // NextTimer without the listener's alarm
  // Closes the connection, says why, and waits for the next attempt.
  void Drop(Millis now, LinkStatus status);
  // What the user is told of the connection that stands now, and of one that ends now (not by a refusal).
  LinkStatus ConnectedStatus() const;
  LinkStatus LostStatus() const;
  void OnPacket(const RawPacket& packet, Millis now);
  void OnConnack(const RawPacket& packet, Millis now);
  void OnPublish(const RawPacket& packet, Millis now);
  void OnPuback(const RawPacket& packet);
  void OnSuback(const RawPacket& packet, Millis now);
  void SetStatus(LinkStatus status);
  void SetStatus(LinkStatus::Kind kind) { SetStatus(LinkStatus{kind, 0}); }
  void SendQueued(Millis now);
  std::uint16_t NextPacketId();

  ClientOptions options_;
  Transport& transport_;
  ClientListener& listener_;
  State state_ = State::Idle;
  PacketReader reader_;
  Millis backoff_ = kFirstBackoff;
  Millis deadline_ = 0;  // reconnect, connect timeout
  Millis connectedAt_ = 0;
  bool steady_ = false;       // the current connection has stayed up for kSteadyConnection
  int shortConnections_ = 0;  // accepted connections in a row that the broker closed before they were steady
  bool subscriptionRefused_ = false;
  LinkStatus status_;
  Millis lastSent_ = 0;
  std::optional<Millis> pingSentAt_;
  std::optional<Millis> alarm_;
  std::uint16_t lastPacketId_ = 0;
  Message* InFlight() { return messages_.data() + first_; }
  const Message* InFlight() const { return messages_.data() + first_; }

  // QoS 1 messages in sending order from first_ on: inFlight_ sent and waiting for PUBACK, then those still
  // queued. Acknowledged ones leave the front by moving first_; the vector sheds them in batches, so a long
  // backlog drains in time proportional to it.
  std::vector<Message> messages_;
  std::size_t first_ = 0;
  std::size_t inFlight_ = 0;
};

}  // namespace qv590::mqtt
