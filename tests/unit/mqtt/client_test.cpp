/*
 * Runs the MQTT client through whole sessions without a network or a clock. The tests play the
 * part of the connection: they call OnOpened, OnReceived and OnClosed themselves and pass times in
 * as plain numbers, so a wait of minutes takes none. What the client does in return is read in two
 * places, the fake transport (opens, closes, packets sent) and a listener that records its
 * callbacks. A session goes Start, OnOpened, CONNACK; after a loss, OnTimer has to reach the end
 * of the backoff before the next OnOpened. Taking packets empties the transport, so a check sees
 * only what was sent since the previous take.
 */
#include "mqtt/client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/unit/mqtt/fake_transport.h"

namespace qv590::mqtt {
namespace {

using testing::Connack;
using testing::FakeTransport;
using testing::Puback;

// Keeps the callbacks in the order they came, so a test can compare a whole history at once. A
// message is flattened to "topic payload" plus its marks, which makes an unexpected cut or
// retained flag fail a plain string comparison.
struct RecordingListener : ClientListener {
  void OnConnected() override { ++connected; }
  void OnMessage(const PublishPacket& message, Millis) override {
    messages.push_back(message.topic + " " + message.payload + (message.payloadCut ? " (cut)" : "") +
                       (message.retain ? " (retained)" : ""));
  }
  void OnDelivered(std::uint64_t token) override { delivered.push_back(token); }
  void OnStatusChanged(const LinkStatus& status) override { statuses.push_back(status); }
  void OnAlarm(Millis now) override { alarms.push_back(now); }
  int connected = 0;
  std::vector<Millis> alarms;
  std::vector<std::string> messages;
  std::vector<std::uint64_t> delivered;
  std::vector<LinkStatus> statuses;
};

// One subscription is enough to make the client send a SUBSCRIBE after a CONNACK; the tests that
// count packets rely on there being exactly one.
ClientOptions ExampleOptions() {
  ClientOptions options;
  options.connect.clientId = "ringbook-A";
  options.subscriptions = {"q/call"};
  return options;
}

// GoogleTest builds a new fixture for each test, so counters, queue and backoff start afresh every
// time.
class MqttClientTest : public ::testing::Test {
 protected:
  // Start, TCP up, CONNACK: the usual way to a connected client.
  void Connect(Millis now) {
    // Start is only for the first connection. On a reconnection the caller must already have run
    // OnTimer past the backoff, so that the client is opening again when OnOpened comes.
    if (client.CurrentState() == Client::State::Idle) client.Start(now);
    client.OnOpened(now);
    client.OnReceived(Connack(), now);
    ASSERT_TRUE(client.Connected());
  }

  // Empties the transport and keeps only the PUBLISH packets: a CONNECT, SUBSCRIBE or PUBACK
  // waiting there is dropped, so a test that wants those must call TakePackets first.
  std::vector<PublishPacket> SentPublishes() {
    std::vector<PublishPacket> publishes;
    for (const RawPacket& packet : transport.TakePackets())
      if (const auto publish = DecodePublish(packet)) publishes.push_back(*publish);
    return publishes;
  }

  // The order of these members matters: the client is constructed from the three before it, and
  // members are initialised in the order of their declaration.
  ClientOptions options = ExampleOptions();
  FakeTransport transport;
  RecordingListener listener;
  Client client{options, transport, listener};
};

TEST_F(MqttClientTest, ConnectsThenSubscribesAndTellsTheListener) {
  client.Start(0);
  EXPECT_EQ(transport.opens, 1);
  EXPECT_TRUE(transport.TakePackets().empty()) << "nothing is sent before the connection is open";
  client.OnOpened(5);
  auto packets = transport.TakePackets();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].type, PacketType::Connect);
  EXPECT_EQ(listener.connected, 0);

  client.OnReceived(Connack(), 10);
  EXPECT_EQ(listener.connected, 1);
  packets = transport.TakePackets();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].type, PacketType::Subscribe);
}

TEST_F(MqttClientTest, ReconnectsWithABackoffFromOneSecondDoublingToThirty) {
  client.Start(0);
  Millis now = 0;
  // Doubling from 1000 gives 16000 at the fifth failure; the sixth would be 32000 and is held at
  // 30000, where it stays.
  const Millis expectedWaits[] = {1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000};
  for (const Millis wait : expectedWaits) {
    client.OnClosed(now);  // refused
    EXPECT_EQ(client.CurrentState(), Client::State::WaitingToReconnect);
    ASSERT_EQ(client.NextTimer(), std::optional<Millis>(now + wait));
    const int opens = transport.opens;
    // One millisecond before the end of the wait nothing may be opened; at the exact millisecond,
    // below, one open must follow.
    client.OnTimer(now + wait - 1);
    EXPECT_EQ(transport.opens, opens) << "too early";
    now += wait;
    client.OnTimer(now);
    EXPECT_EQ(transport.opens, opens + 1);
  }
  // An accepted connection that the broker closes at once (another client with the same id) does not start the
  // backoff afresh: two such clients would otherwise evict each other every second for ever.
  Connect(now);
  // The eight failures before have brought the wait to its maximum. The CONNACK alone does not
  // reset it, so a loss 500 ms later still waits 30000.
  client.OnClosed(now + 500);
  EXPECT_EQ(client.NextTimer(), std::optional<Millis>(now + 500 + 30000));
  now += 500 + 30000;
  client.OnTimer(now);
  Connect(now);
  // The edge of the rule: one millisecond short of kSteadyConnection is still a short connection,
  // even though the timer ran just before the loss.
  client.OnTimer(now + kSteadyConnection - 1);
  client.OnClosed(now + kSteadyConnection - 1);
  EXPECT_EQ(client.NextTimer(), std::optional<Millis>(now + kSteadyConnection - 1 + 30000));
  // One that stayed up for a minute does.
  now += kSteadyConnection - 1 + 30000;
  client.OnTimer(now);
  Connect(now);
  // Here the timer runs at exactly kSteadyConnection after the CONNACK, which is enough. The loss
  // 5 ms later waits 1000 again, the first step of the backoff.
  client.OnTimer(now + kSteadyConnection);
  client.OnClosed(now + kSteadyConnection + 5);
  EXPECT_EQ(client.NextTimer(), std::optional<Millis>(now + kSteadyConnection + 5 + 1000));
}

TEST_F(MqttClientTest, TellsHowItStandsWithTheBroker) {
  using Kind = LinkStatus::Kind;
  // Before Start the status is already Connecting, which is why the list at the end of this test
  // does not begin with it: the listener hears of changes only.
  EXPECT_EQ(client.Status(), (LinkStatus{Kind::Connecting, 0}));
  client.Start(0);
  client.OnClosed(10);  // no broker listening
  EXPECT_EQ(client.Status(), (LinkStatus{Kind::Unreachable, 0}));
  // The loss at 10 set a wait of 1000, so the reconnection was due at 1010 and this call is late
  // enough to open. The later jumps to 10000, 100000 and 200000 pass the growing waits in the same
  // way.
  client.OnTimer(2000);
  client.OnOpened(2000);
  // The return code of the CONNACK becomes the second field of the status, so 4 and 5 are told
  // apart as two different refusals.
  client.OnReceived(Connack(4), 2000);
  EXPECT_EQ(client.Status(), (LinkStatus{Kind::Refused, 4}));
  client.OnTimer(10000);
  client.OnOpened(10000);
  client.OnTimer(10000 + kConnectTimeout);  // a broker that never answers
  EXPECT_EQ(client.Status(), (LinkStatus{Kind::Unreachable, 0}));
  client.OnTimer(100000);
  client.OnOpened(100000);
  client.OnReceived(Connack(5), 100000);
  EXPECT_EQ(client.Status(), (LinkStatus{Kind::Refused, 5}));
  client.OnTimer(200000);
  Connect(200000);
  EXPECT_EQ(client.Status(), (LinkStatus{Kind::Connected, 0}));
  std::string id;
  // The body of a SUBSCRIBE begins with its two-byte packet id. The answer has to carry the same
  // id to be matched, so it is read from the packet instead of being assumed.
  for (const RawPacket& packet : transport.TakePackets())
    if (packet.type == PacketType::Subscribe) id = packet.body.substr(0, 2);
  ASSERT_EQ(id.size(), 2u);
  // A SUBACK built by hand: type byte 0x90, three bytes to follow, the packet id, and 0x80, the
  // return code for a failed subscription.
  client.OnReceived(std::string{static_cast<char>(0x90), 3} + id + static_cast<char>(0x80), 200001);
  EXPECT_EQ(client.Status(), (LinkStatus{Kind::SubscriptionRefused, 0}));
  EXPECT_TRUE(client.Connected()) << "the desk still publishes";
  client.OnClosed(200002);
  EXPECT_EQ(client.Status(), (LinkStatus{Kind::Connecting, 0})) << "lost, and being made again";
  // The retries in between leave no entry: after Unreachable or Refused the status stays as it is
  // while the client opens again, and changes only with the next outcome.
  EXPECT_EQ(listener.statuses, (std::vector<LinkStatus>{{Kind::Unreachable, 0},
                                                        {Kind::Refused, 4},
                                                        {Kind::Unreachable, 0},
                                                        {Kind::Refused, 5},
                                                        {Kind::Connected, 0},
                                                        {Kind::SubscriptionRefused, 0},
                                                        {Kind::Connecting, 0}}))
      << "each change once";
}

// Two desks with the same name take the session from each other: each sees its accepted connection closed soon.
TEST_F(MqttClientTest, ThreeAcceptedConnectionsClosedBeforeAMinuteInARowAreATakeover) {
  using Kind = LinkStatus::Kind;
  Millis now = 0;
  // One accepted connection that lasts the given time. Adding the longest backoff at the end means
  // that the OnTimer of the next call opens again whatever the current wait is. On the first call
  // the client is still idle, and Connect starts it.
  auto shortConnection = [&](Millis lasting) {
    client.OnTimer(now);
    Connect(now);
    now += lasting;
    client.OnClosed(now);
    now += kLongestBackoff;
  };
  shortConnection(5000);
  shortConnection(20000);
  EXPECT_EQ(client.Status(), (LinkStatus{Kind::Connecting, 0}));
  // The third short one in a row, one millisecond under the limit, tips the status from Connecting
  // to TakenOver.
  shortConnection(kSteadyConnection - 1);
  EXPECT_EQ(client.Status(), (LinkStatus{Kind::TakenOver, 0}));
  client.OnTimer(now);
  // Being accepted proves nothing in a takeover, since each of the short connections was accepted
  // too. Only the timer at kSteadyConnection clears the status.
  Connect(now);
  EXPECT_EQ(client.Status(), (LinkStatus{Kind::TakenOver, 0})) << "said until a connection stays";
  client.OnTimer(now + kSteadyConnection);
  EXPECT_EQ(client.Status(), (LinkStatus{Kind::Connected, 0}));
  now += kSteadyConnection + 1;
  // The loss of a steady connection is not counted as a short one. If it were, the two that follow
  // would make three and the status would be TakenOver.
  client.OnClosed(now);
  now += kLongestBackoff;
  shortConnection(1000);
  shortConnection(1000);
  EXPECT_EQ(client.Status(), (LinkStatus{Kind::Connecting, 0})) << "counted afresh after the steady one";

  // A broker that refuses or cannot be reached in between does not break the row.
  client.OnTimer(now);
  // This attempt ends without a CONNACK. It neither adds to the two short connections before it
  // nor clears them, so the next short one is the third.
  client.OnClosed(now);
  now += kLongestBackoff;
  shortConnection(1000);
  EXPECT_EQ(client.Status(), (LinkStatus{Kind::TakenOver, 0}));
}

TEST_F(MqttClientTest, ARetainedMessageIsHandedOverWithItsFlag) {
  Connect(0);
  // The fourth field is the retain flag and the sixth the packet id, which a QoS 1 message needs.
  client.OnReceived(EncodePublish({"q/call", "old", 1, true, false, 5, false}), 1);
  EXPECT_EQ(listener.messages, std::vector<std::string>{"q/call old (retained)"});
}

TEST_F(MqttClientTest, ARefusedConnectionAndASilentBrokerAreRetried) {
  client.Start(0);
  client.OnOpened(0);
  // The client closes the transport itself on a refusal and sets the first wait of 1000, so the
  // next attempt is due at 1100.
  client.OnReceived(Connack(5), 100);  // not authorised
  EXPECT_EQ(client.CurrentState(), Client::State::WaitingToReconnect);
  EXPECT_EQ(transport.closes, 1);
  EXPECT_EQ(listener.connected, 0);

  client.OnTimer(1100);
  EXPECT_EQ(transport.opens, 2);
  client.OnOpened(1100);  // accepted by TCP, then nothing
  // The connection was opened at 1100 and the time for the CONNACK runs from there: one
  // millisecond before its end the client still waits, at its end it gives up and closes.
  client.OnTimer(1100 + kConnectTimeout - 1);
  EXPECT_EQ(client.CurrentState(), Client::State::AwaitingConnack);
  client.OnTimer(1100 + kConnectTimeout);
  EXPECT_EQ(client.CurrentState(), Client::State::WaitingToReconnect);
  EXPECT_EQ(transport.closes, 2);
}

TEST_F(MqttClientTest, PingsWhenIdleAndDropsABrokerThatStopsAnswering) {
  options.connect.keepAliveSeconds = 30;
  // A second client, built after the keep-alive was changed. It shares the transport and the
  // listener with the fixture's own client, which is never started here and so adds no packets.
  Client pinging(options, transport, listener);
  pinging.Start(0);
  pinging.OnOpened(0);
  pinging.OnReceived(Connack(), 0);
  transport.TakePackets();
  // 30 seconds of keep-alive, counted from the last packet sent at 0.
  EXPECT_EQ(pinging.NextTimer(), std::optional<Millis>(30000));
  pinging.OnTimer(30000);
  auto packets = transport.TakePackets();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].type, PacketType::Pingreq);
  // A PINGRESP: type byte 0xD0 and an empty body. It cancels the deadline of the ping sent at
  // 30000, so the timer call after that deadline must leave the connection up.
  pinging.OnReceived(std::string{static_cast<char>(0xD0), 0}, 30100);
  pinging.OnTimer(30100 + kPingTimeout);
  EXPECT_TRUE(pinging.Connected()) << "answered ping";

  pinging.OnTimer(60000);
  ASSERT_EQ(transport.TakePackets().size(), 1u);
  // This ping got no answer, so at kPingTimeout after it the client treats the connection as dead,
  // although the transport never reported a loss.
  pinging.OnTimer(60000 + kPingTimeout);
  EXPECT_EQ(pinging.CurrentState(), Client::State::WaitingToReconnect);
}

TEST_F(MqttClientTest, Qos1MessagesWaitForTheBrokerGoInOrderAndComeAgainAfterALostConnection) {
  client.Start(0);
  // Published before the connection is open, so the QoS 1 messages are queued. The last argument
  // is the token that OnDelivered hands back once the broker has acknowledged.
  client.Publish("q/call", "one", 1, false, 11);
  client.Publish("q/call", "two", 1, false, 12);
  client.Publish("q/x", "gone", 0, false);  // QoS 0 is not kept
  EXPECT_TRUE(SentPublishes().empty());

  Connect(0);
  auto sent = SentPublishes();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].payload, "one");
  EXPECT_EQ(sent[1].payload, "two");
  EXPECT_FALSE(sent[0].dup);
  // Only "one" is acknowledged. "two" stays in flight, and that is what makes it come again after
  // the loss below.
  client.OnReceived(Puback(sent[0].packetId), 1);
  EXPECT_EQ(listener.delivered, std::vector<std::uint64_t>{11});

  client.OnClosed(2);
  client.Publish("q/call", "three", 1, false, 13);
  client.OnTimer(2 + kFirstBackoff);
  Connect(2 + kFirstBackoff);
  const auto resent = SentPublishes();
  ASSERT_EQ(resent.size(), 2u);
  EXPECT_EQ(resent[0].payload, "two");
  EXPECT_TRUE(resent[0].dup) << "sent before, so marked as a duplicate";
  EXPECT_EQ(resent[0].packetId, sent[1].packetId) << "with its original packet id";
  EXPECT_EQ(resent[1].payload, "three");
  EXPECT_FALSE(resent[1].dup);

  // Two acknowledgements in one piece of received data: the client has to split them and report
  // both, in order.
  client.OnReceived(Puback(resent[0].packetId) + Puback(resent[1].packetId), 3);
  EXPECT_EQ(listener.delivered, (std::vector<std::uint64_t>{11, 12, 13}));
  EXPECT_EQ(client.Pending(), 0u);
  client.OnReceived(Puback(resent[1].packetId), 4);  // a stray acknowledgement changes nothing
  EXPECT_EQ(listener.delivered.size(), 3u);
}

TEST_F(MqttClientTest, KeepsAtMostTenMessagesInFlight) {
  Connect(0);
  transport.TakePackets();
  // Nothing is acknowledged meanwhile, so 0 to 9 fill the window and the other fifteen wait.
  for (int i = 0; i < 25; ++i) client.Publish("q/call", std::to_string(i), 1, false, static_cast<std::uint64_t>(i));
  auto sent = SentPublishes();
  ASSERT_EQ(sent.size(), kMaxInFlight);
  // One acknowledgement frees one place, and exactly one message, the eleventh, moves into it.
  client.OnReceived(Puback(sent[0].packetId), 1);
  sent = SentPublishes();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].payload, "10");
}

// Acknowledgements in any order: the one acknowledged leaves, the next queued message takes a free place, and
// after a lost connection the unacknowledged rest goes again in the order first sent, each with its own id.
TEST_F(MqttClientTest, AcknowledgementsOutOfOrderLeaveTheRestInOrder) {
  Connect(0);
  transport.TakePackets();
  for (int i = 0; i < 12; ++i) client.Publish("q/call", std::to_string(i), 1, false, static_cast<std::uint64_t>(i));
  const auto first = SentPublishes();
  ASSERT_EQ(first.size(), kMaxInFlight);
  client.OnReceived(Puback(first[4].packetId), 1);
  client.OnReceived(Puback(first[0].packetId), 1);
  // By now "10" has been sent in the place that the first acknowledgement of this id freed. Had it
  // been given the same id, this repeat would wrongly take it out as delivered.
  client.OnReceived(Puback(first[4].packetId), 1);  // already gone: changes nothing
  EXPECT_EQ(listener.delivered, (std::vector<std::uint64_t>{4, 0}));
  const auto next = SentPublishes();
  ASSERT_EQ(next.size(), 2u);
  EXPECT_EQ(next[0].payload, "10");
  EXPECT_EQ(next[1].payload, "11");
  // Twelve published less two delivered; the repeated acknowledgement took nothing away.
  EXPECT_EQ(client.Pending(), 10u);

  client.OnClosed(2);
  client.OnTimer(2 + kFirstBackoff);
  Connect(2 + kFirstBackoff);
  const auto resent = SentPublishes();
  // 0 and 4 are missing because they were acknowledged. 10 and 11 come last although they took
  // over the freed places, since the order is that of first sending.
  const std::vector<std::string> order = {"1", "2", "3", "5", "6", "7", "8", "9", "10", "11"};
  ASSERT_EQ(resent.size(), order.size());
  std::vector<std::uint16_t> ids;
  for (std::size_t i = 0; i < resent.size(); ++i) {
    EXPECT_EQ(resent[i].payload, order[i]);
    EXPECT_TRUE(resent[i].dup);
    ids.push_back(resent[i].packetId);
  }
  const auto original = [&](const std::string& payload) {
    for (const auto& sent : {first, next})
      for (const PublishPacket& packet : sent)
        if (packet.payload == payload) return packet.packetId;
    // Zero is not a valid packet id in MQTT, so a payload that was never sent before fails the
    // comparison instead of matching by chance.
    return std::uint16_t{0};
  };
  for (std::size_t i = 0; i < resent.size(); ++i) EXPECT_EQ(resent[i].packetId, original(order[i])) << order[i];
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "no two messages in flight share an id";
}

// A backlog far longer than the window drains whole, in order, each message delivered once, also across a
// lost connection in the middle.
TEST_F(MqttClientTest, ALongBacklogDrainsInOrderEachOnce) {
  constexpr int kMessages = 500;
  // Tokens run from 1 to 500, one more than the payload, and are all queued before the client is
  // started.
  for (int i = 0; i < kMessages; ++i) client.Publish("q/call", std::to_string(i), 1, false, i + 1u);
  Connect(0);
  std::vector<std::string> seen;
  // With ten acknowledged a round, 500 messages need about 50 rounds. The limit of 1000 only keeps
  // a client that stops making progress from hanging the test.
  for (int round = 0; client.Pending() > 0 && round < 1000; ++round) {
    auto sent = SentPublishes();
    ASSERT_FALSE(sent.empty());
    // The packets just taken are thrown away unacknowledged and not noted in seen. They must
    // therefore come again in the next round, or the final count would fall short.
    if (round == 20) {  // the connection drops with ten in flight; they go again first
      client.OnClosed(1);
      client.OnTimer(1 + kFirstBackoff);
      Connect(1 + kFirstBackoff);
      continue;
    }
    for (const PublishPacket& packet : sent)
      if (std::find(seen.begin(), seen.end(), packet.payload) == seen.end()) seen.push_back(packet.payload);
    // Acknowledging backwards makes the order of delivery differ from the order of sending, so the
    // tokens are sorted before they are compared, while seen must be in order as it is.
    std::reverse(sent.begin(), sent.end());  // the newest acknowledged first
    for (const PublishPacket& packet : sent) client.OnReceived(Puback(packet.packetId), 1);
  }
  EXPECT_EQ(client.Pending(), 0u);
  ASSERT_EQ(listener.delivered.size(), static_cast<std::size_t>(kMessages));
  std::vector<std::uint64_t> sorted = listener.delivered;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < kMessages; ++i) EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i + 1u);
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kMessages));
  for (std::size_t i = 1; i < seen.size(); ++i)
    EXPECT_EQ(std::stoi(seen[i]), std::stoi(seen[i - 1]) + 1) << "first sent in publishing order";
}

// A retained message is a state: a newer one of its topic takes the place of one still waiting, so a broker
// that accepts and drops every connection does not grow the queue; calls and other topics are never merged.
TEST_F(MqttClientTest, ARetainedMessageReplacesTheWaitingOneOfItsTopic) {
  client.Publish("q/call", "call-1", 1, false, 1);
  client.Publish("q/desk/A/status", "online", 1, true);
  client.Publish("q/desk/A/box", "online", 1, true);
  client.Publish("q/call", "call-2", 1, false, 2);
  // Nothing has been sent yet, so this takes the place of the waiting "online" of the same topic:
  // six messages published, five pending.
  client.Publish("q/desk/A/box", "offline", 1, true);
  client.Publish("q/call", "call-2", 1, false, 3);  // a call is never merged, even with the same payload
  EXPECT_EQ(client.Pending(), 5u);
  // Every connection says online again and is dropped before anything is acknowledged.
  client.Start(0);
  Millis now = 0;
  // Each round publishes two states and loses the connection before an acknowledgement. Without
  // replacement the 50 rounds would add 100 messages to the queue.
  for (int i = 0; i < 50; ++i) {
    client.OnOpened(now);
    client.OnReceived(Connack(), now);
    client.Publish("q/desk/A/status", "online", 1, true);
    client.Publish("q/desk/A/box", i % 2 ? "online" : "offline", 1, true);
    client.OnClosed(now);
    now += kLongestBackoff;
    client.OnTimer(now);
  }
  EXPECT_LE(client.Pending(), kMaxInFlight + 2) << "at most the ones in flight and one waiting per topic";
  // Drops the packets of all the rounds, so that the checks below see only what the last
  // connection sends.
  transport.TakePackets();
  client.OnOpened(now);
  client.OnReceived(Connack(), now);
  const auto sent = SentPublishes();
  std::vector<std::string> calls;
  std::string lastBox;
  for (const PublishPacket& packet : sent) {
    if (packet.topic == "q/call") calls.push_back(packet.payload);
    if (packet.topic == "q/desk/A/box") lastBox = packet.payload;
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"call-1", "call-2", "call-2"}));
  EXPECT_EQ(lastBox, "online") << "the latest state comes last";
}

TEST_F(MqttClientTest, ReceivedMessagesAreHandedOverThenAcknowledged) {
  Connect(0);
  transport.TakePackets();
  // 77 is the packet id that the PUBACK must repeat. The QoS 0 message after it carries none and
  // gets no answer.
  client.OnReceived(EncodePublish({"q/call", "hello", 1, false, false, 77, false}), 1);
  client.OnReceived(EncodePublish({"q/call", "plain", 0, false, false, 0, false}), 1);
  EXPECT_EQ(listener.messages, (std::vector<std::string>{"q/call hello", "q/call plain"}));
  const auto packets = transport.TakePackets();
  ASSERT_EQ(packets.size(), 1u) << "only QoS 1 is acknowledged";
  EXPECT_EQ(DecodePuback(packets[0]), std::optional<std::uint16_t>(77));
}

TEST_F(MqttClientTest, GarbageFromTheBrokerDropsTheConnection) {
  Connect(0);
  // Packet type 15, which MQTT 3.1.1 reserves. The client does not skip it but closes the
  // connection and goes into its backoff.
  client.OnReceived(std::string{static_cast<char>(0xF0), 0}, 1);
  EXPECT_EQ(client.CurrentState(), Client::State::WaitingToReconnect);
  EXPECT_EQ(transport.closes, 1);
}

TEST_F(MqttClientTest, StopSaysGoodbyeOnlyWhenConnected) {
  Connect(0);
  transport.TakePackets();
  client.Stop();
  auto packets = transport.TakePackets();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].type, PacketType::Disconnect);
  EXPECT_EQ(transport.closes, 1);
  EXPECT_EQ(client.NextTimer(), std::nullopt);
  // The transport may still report the close after Stop. This must not start a backoff, or the
  // timer call after it would open a second connection.
  client.OnClosed(5);
  client.OnTimer(100000);
  EXPECT_EQ(transport.opens, 1) << "a stopped client never reconnects";
}

TEST_F(MqttClientTest, TheListenersAlarmComesFromTheTimerOnceAtItsTimeWhateverTheConnectionDoes) {
  Connect(0);
  // The deadline the connection has of its own, kept to show further down that an alarm neither
  // moves nor removes it.
  const Millis keepAlive = *client.NextTimer();
  client.SetAlarm(100);
  EXPECT_EQ(client.NextTimer(), std::optional<Millis>(100)) << "the earlier of the two";
  client.OnTimer(99);
  EXPECT_TRUE(listener.alarms.empty());
  client.OnTimer(100);
  EXPECT_EQ(listener.alarms, (std::vector<Millis>{100}));
  client.OnTimer(101);
  EXPECT_EQ(listener.alarms.size(), 1u) << "once";
  EXPECT_EQ(client.NextTimer(), std::optional<Millis>(keepAlive));

  client.SetAlarm(500);
  client.SetAlarm(300);  // replaces it
  // The loss at 200 sets the reconnection for 1200, so the alarm at 300 comes first and must fire
  // while there is no connection.
  client.OnClosed(200);  // waiting to reconnect after 1 s
  EXPECT_EQ(client.NextTimer(), std::optional<Millis>(300));
  client.OnTimer(300);
  EXPECT_EQ(listener.alarms, (std::vector<Millis>{100, 300}));
  // Past 500, the time of the replaced alarm, but before 1200, so neither an alarm nor a
  // reconnection is due.
  client.OnTimer(600);
  EXPECT_EQ(listener.alarms.size(), 2u) << "the replaced one never comes";
  EXPECT_EQ(client.NextTimer(), std::optional<Millis>(1200)) << "the reconnection's own";

  client.SetAlarm(5000);
  EXPECT_EQ(client.NextTimer(), std::optional<Millis>(1200));
  // Stop clears both deadlines, the reconnection at 1200 and the alarm at 5000; the timer call at
  // 6000 is past both and does nothing.
  client.Stop();
  EXPECT_EQ(client.NextTimer(), std::nullopt);
  client.OnTimer(6000);
  EXPECT_EQ(listener.alarms.size(), 2u) << "not once stopped";
}

}  // namespace
}  // namespace qv590::mqtt
