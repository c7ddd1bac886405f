/*
 * Runs one MQTT connection from events: the transport reports opening, bytes and closing, the
 * owner calls OnTimer, and the answers go out through the transport and the listener. An attempt
 * passes through Opening and AwaitingConnack to Connected; a failure in any of these goes through
 * Drop to WaitingToReconnect, from where OnTimer opens again. QoS 1 messages outlive connections
 * in messages_: SendQueued sends them up to a limit, OnConnack resends the unacknowledged ones and
 * OnPuback removes them. The owner has to call OnTimer by the time NextTimer gives, or timeouts,
 * pings and reconnects do not happen.
 */
#include "mqtt/client.h"

#include <algorithm>

#include "base/wipe.h"

namespace qv590::mqtt {

Client::Client(ClientOptions options, Transport& transport, ClientListener& listener)
    : options_(std::move(options)), transport_(transport), listener_(listener) {}

Client::~Client() {
  if (options_.connect.password) WipeString(*options_.connect.password);
}

void Client::Start(Millis now) {
  // Only the first Start counts. Stop leaves Stopped and not Idle, so a stopped client cannot be
  // started again.
  if (state_ != State::Idle) return;
  state_ = State::Opening;
  deadline_ = now + kConnectTimeout;
  transport_.Open();
}

void Client::Stop() {
  if (state_ == State::Connected) transport_.Send(EncodeDisconnect());
  // While waiting to reconnect there is nothing to close, because Drop has already closed the
  // connection.
  if (state_ != State::Idle && state_ != State::WaitingToReconnect && state_ != State::Stopped) transport_.Close();
  state_ = State::Stopped;
}

void Client::Publish(std::string topic, std::string payload, std::uint8_t qos, bool retain, std::uint64_t token) {
  Message message;
  message.packet.topic = std::move(topic);
  message.packet.payload = std::move(payload);
  // A request for QoS 2 goes out as QoS 1, since OnPacket knows no acknowledgement but PUBACK.
  message.packet.qos = qos > 0 ? 1 : 0;
  message.packet.retain = retain;
  message.token = token;
  if (message.packet.qos == 0) {
    // There is no time at hand here, so lastSent_ stays as it was; at worst a ping goes out sooner
    // than it had to.
    if (Connected()) transport_.Send(EncodePublish(message.packet));
    return;
  }
  if (message.packet.retain) {
    // A retained message is a state: only the latest counts, so it takes the place of a queued one of its
    // topic. One already sent goes again on a reconnect, as the protocol asks, and this one follows it.
    Message* const queued = InFlight() + inFlight_;
    Message* const end = messages_.data() + messages_.size();
    // A message with a token neither replaces nor is replaced, so each token keeps its own
    // OnDelivered. The new payload takes over the old place in the queue, not the end.
    Message* const same = std::find_if(queued, end, [&](const Message& other) {
      return other.packet.retain && other.token == 0 && other.packet.topic == message.packet.topic;
    });
    if (same != end && message.token == 0) {
      same->packet.payload = std::move(message.packet.payload);
      return;
    }
  }
  messages_.push_back(std::move(message));
  // Passing lastSent_ as the time leaves it unchanged. Without a connection the message waits for
  // OnConnack.
  if (Connected()) SendQueued(lastSent_);
}

void Client::OnOpened(Millis now) {
  if (state_ != State::Opening) return;
  // deadline_ is not renewed: opening and CONNACK share one kConnectTimeout. If opening took 4 s,
  // 6 s are left for the CONNACK.
  state_ = State::AwaitingConnack;
  reader_.Reset();
  std::string connect = EncodeConnect(options_.connect);
  Send(connect, now);
  WipeString(connect);  // it holds the password
}

void Client::OnReceived(std::string_view bytes, Millis now) {
  if (state_ != State::AwaitingConnack && state_ != State::Connected) return;
  reader_.Append(bytes);
  RawPacket packet;
  while (true) {
    const PacketReader::Result result = reader_.Next(packet);
    if (result == PacketReader::Result::NeedMore) return;
    if (result == PacketReader::Result::Malformed) return Drop(now, LostStatus());
    OnPacket(packet, now);
    // Handling a packet can end the connection, through Drop or a listener that calls Stop. What
    // is left of these bytes belongs to the old connection and must not be handled.
    if (state_ != State::AwaitingConnack && state_ != State::Connected) return;
  }
}

void Client::OnClosed(Millis now) {
  if (state_ != State::Opening && state_ != State::AwaitingConnack && state_ != State::Connected) return;
  // Closed by the broker before it was steady: another client with this id may have taken the session over.
  if (state_ == State::Connected && !steady_) ++shortConnections_;
  // The count goes up before this, so LostStatus says TakenOver already at the third short
  // connection in a row.
  Drop(now, LostStatus());
}

void Client::OnTimer(Millis now) {
  if (alarm_ && now >= *alarm_ && state_ != State::Stopped) {
    // Cleared before the call, so that the listener can set its next alarm from inside OnAlarm
    // without losing it.
    alarm_.reset();
    listener_.OnAlarm(now);
  }
  switch (state_) {
    case State::WaitingToReconnect:
      if (now < deadline_) return;
      state_ = State::Opening;
      deadline_ = now + kConnectTimeout;
      transport_.Open();
      return;
    case State::Opening:
    case State::AwaitingConnack:
      if (now >= deadline_) Drop(now, LostStatus());
      return;
    case State::Connected: {
      // The backoff starts afresh here and not at CONNACK; otherwise a broker that accepts and
      // then closes at once would be tried every second. The new status also ends a TakenOver.
      if (!steady_ && now >= connectedAt_ + kSteadyConnection) {
        steady_ = true;
        backoff_ = kFirstBackoff;
        shortConnections_ = 0;
        SetStatus(ConnectedStatus());
      }
      // While a ping is out no second one is sent, and only a PINGRESP clears it; other packets do
      // not count as an answer.
      if (pingSentAt_) {
        if (now >= *pingSentAt_ + kPingTimeout) Drop(now, LostStatus());
        return;
      }
      const Millis keepAlive = Millis{options_.connect.keepAliveSeconds} * 1000;
      // Counted from the last send, because the protocol asks the client to send something within
      // each keep-alive period. Zero turns pings off.
      if (keepAlive > 0 && now >= lastSent_ + keepAlive) {
        Send(EncodePingreq(), now);
        pingSentAt_ = now;
      }
      return;
    }
    default: return;
  }
}

std::optional<Millis> Client::NextTimer() const {
  const std::optional<Millis> next = ConnectionTimer();
  // OnTimer does not fire the alarm once the client is stopped, so it must not ask for a wake-up
  // either.
  if (!alarm_ || state_ == State::Stopped) return next;
  return std::min(next.value_or(*alarm_), *alarm_);
}

// Has to give the same times that OnTimer tests. A deadline missing here would be noticed late or
// not at all.
std::optional<Millis> Client::ConnectionTimer() const {
  switch (state_) {
    case State::WaitingToReconnect:
    case State::Opening:
    case State::AwaitingConnack: return deadline_;
    case State::Connected: {
      std::optional<Millis> next;
      const Millis keepAlive = Millis{options_.connect.keepAliveSeconds} * 1000;
      if (pingSentAt_)
        next = *pingSentAt_ + kPingTimeout;
      else if (keepAlive > 0)
        next = lastSent_ + keepAlive;
      // With a keep-alive of 90 s and nothing sent since the connection was made, the next time is
      // 60 s after it, when it becomes steady.
      if (!steady_) next = std::min(next.value_or(connectedAt_ + kSteadyConnection), connectedAt_ + kSteadyConnection);
      return next;
    }
    default: return std::nullopt;
  }
}

void Client::Send(const std::string& bytes, Millis now) {
  transport_.Send(bytes);
  lastSent_ = now;
}

// The caller works out the status while state_ still names what has ended; after the change below,
// LostStatus would call a lost connection Unreachable. The messages and inFlight_ are left alone
// for the resend in OnConnack.
void Client::Drop(Millis now, LinkStatus status) {
  transport_.Close();
  reader_.Reset();
  pingSentAt_.reset();
  state_ = State::WaitingToReconnect;
  deadline_ = now + backoff_;
  // Doubled after use, so failures in a row wait 1, 2, 4, 8 and 16 s, and then 30 s each.
  backoff_ = std::min(backoff_ * 2, kLongestBackoff);
  SetStatus(status);  // last: the listener sees the client as it now is
}

void Client::OnPacket(const RawPacket& packet, Millis now) {
  // The first packet must be a CONNACK: OnConnack drops the connection on any other type.
  if (state_ == State::AwaitingConnack) return OnConnack(packet, now);
  switch (packet.type) {
    case PacketType::Publish: return OnPublish(packet, now);
    case PacketType::Puback: return OnPuback(packet);
    case PacketType::Suback: return OnSuback(packet, now);
    case PacketType::Pingresp:
      if (!IsPingresp(packet)) return Drop(now, LostStatus());
      pingSentAt_.reset();
      return;
    default: return Drop(now, LostStatus());  // nothing else may come to a client that sends only QoS 0 and 1
  }
}

void Client::OnConnack(const RawPacket& packet, Millis now) {
  const std::optional<Connack> connack = DecodeConnack(packet);
  if (!connack) return Drop(now, LostStatus());
  // Refused (credentials, ...): said, and retried later, since the broker's mind may change.
  if (connack->returnCode != 0) return Drop(now, LinkStatus{LinkStatus::Kind::Refused, connack->returnCode});
  state_ = State::Connected;
  connectedAt_ = now;
  steady_ = false;
  subscriptionRefused_ = false;
  for (const std::string& topic : options_.subscriptions) Send(EncodeSubscribe(NextPacketId(), topic, 1), now);
  // Unacknowledged messages go again first, with their packet ids, as 3.1.1 asks of a kept session.
  for (std::size_t i = 0; i < inFlight_; ++i) {
    InFlight()[i].packet.dup = true;
    Send(EncodePublish(InFlight()[i].packet), now);
  }
  // New messages follow the resent ones, which keeps the sending order.
  SendQueued(now);
  listener_.OnConnected();
  SetStatus(ConnectedStatus());
}

void Client::OnPublish(const RawPacket& packet, Millis now) {
  const std::optional<PublishPacket> publish = DecodePublish(packet);
  if (!publish || publish->qos == 2) return Drop(now, LostStatus());  // subscribed at QoS 1, so never QoS 2
  // The listener may call Stop in here, so the connection is looked at again before the PUBACK.
  listener_.OnMessage(*publish, now);
  // Handled before it is acknowledged: a message lost to a crash comes again.
  if (publish->qos == 1 && Connected()) Send(EncodePuback(publish->packetId), now);
}

void Client::OnPuback(const RawPacket& packet) {
  const std::optional<std::uint16_t> id = DecodePuback(packet);
  if (!id) return;
  Message* const inFlight = InFlight();
  Message* const found = std::find_if(inFlight, inFlight + inFlight_,
                                      [&](const Message& message) { return message.packet.packetId == *id; });
  // A message that was resent can be acknowledged twice; the second PUBACK finds nothing and is
  // ignored.
  if (found == inFlight + inFlight_) return;
  // Copied before its slot is overwritten. With A, B and C in flight and B acknowledged, A moves
  // into B's slot and the emptied front is passed over, which leaves A, C.
  const std::uint64_t token = found->token;
  // The older ones in flight (fewer than kMaxInFlight) move up by one over it; the front slot leaves.
  std::move_backward(inFlight, found, found + 1);
  *inFlight = Message();
  ++first_;
  --inFlight_;
  // With 200 messages stored, the erase waits until 100 are done, so it never moves more messages
  // than it removes.
  if (first_ == messages_.size() || (first_ >= 64 && first_ * 2 >= messages_.size())) {
    messages_.erase(messages_.begin(), messages_.begin() + static_cast<std::ptrdiff_t>(first_));
    first_ = 0;
  }
  SendQueued(lastSent_);
  // Called last, when the queue is in order again, because the listener may publish from inside
  // it.
  listener_.OnDelivered(token);
}

void Client::OnSuback(const RawPacket& packet, Millis now) {
  const std::optional<Suback> suback = DecodeSuback(packet);
  if (!suback) return Drop(now, LostStatus());
  // Refused: the desk still publishes, so the connection stays; the user is told.
  if (std::find(suback->returnCodes.begin(), suback->returnCodes.end(), 0x80) == suback->returnCodes.end()) return;
  // Holds for this connection only; the next accepted CONNACK clears it before subscribing again.
  subscriptionRefused_ = true;
  SetStatus(ConnectedStatus());
}

LinkStatus Client::ConnectedStatus() const {
  using Kind = LinkStatus::Kind;
  // Goes before the other states, so an accepted connection still reads TakenOver until OnTimer
  // finds it steady.
  if (shortConnections_ >= kTakeoversReported) return {Kind::TakenOver, 0};
  return {subscriptionRefused_ ? Kind::SubscriptionRefused : Kind::Connected, 0};
}

LinkStatus Client::LostStatus() const {
  using Kind = LinkStatus::Kind;
  if (shortConnections_ >= kTakeoversReported) return {Kind::TakenOver, 0};
  return {state_ == State::Connected ? Kind::Connecting : Kind::Unreachable, 0};
}

void Client::SetStatus(LinkStatus status) {
  // Repeated failures of one kind are told once. A refusal with another return code counts as a
  // change.
  if (status == status_) return;
  status_ = status;
  listener_.OnStatusChanged(status_);
}

void Client::SendQueued(Millis now) {
  // With 25 messages waiting, 10 go out at once and each PUBACK lets one more follow.
  while (inFlight_ < Pending() && inFlight_ < kMaxInFlight) {
    PublishPacket& packet = InFlight()[inFlight_].packet;
    // The id is given at the first sending and kept for resends, so a PUBACK matches whichever
    // copy it answers.
    packet.packetId = NextPacketId();
    Send(EncodePublish(packet), now);
    ++inFlight_;
  }
}

std::uint16_t Client::NextPacketId() {
  // Ids in use by unacknowledged messages are skipped; at most kMaxInFlight of them exist.
  while (true) {
    // 0 is not a valid packet id in MQTT, so 65535 is followed by 1.
    lastPacketId_ = static_cast<std::uint16_t>(lastPacketId_ == 0xFFFF ? 1 : lastPacketId_ + 1);
    const bool inUse = std::any_of(InFlight(), InFlight() + inFlight_,
                                   [&](const Message& message) { return message.packet.packetId == lastPacketId_; });
    if (!inUse) return lastPacketId_;
  }
}

}  // namespace qv590::mqtt
