/*
 * Checks how a desk's MQTT link and its call logger work together, with no real broker, box or
 * clock. Events enter on one side as box events through the logger and on the other as encoded
 * packets handed to the link's client. Results are read from the fake transport, the outbox file,
 * the view, the opened addresses and the lists the fixture fills as the link's sink. Tests start
 * the link, answer its connection and then drain what was sent, because packets pile up in the
 * transport until taken. Times are plain numbers passed in, so waits cost nothing. A second
 * fixture repeats the setup with hub discovery switched on.
 */
#include "logger/desk/desk_link.h"

#include <gtest/gtest.h>

#include "logger/core/caller_logger.h"
#include "logger/desk/call_message.h"
#include "tests/support/logger/fake_caller_id_device.h"
#include "tests/support/logger/fake_logger_view.h"
#include "tests/support/logger/posix_logger_platform.h"
#include "tests/support/logger/posix_outbox_file.h"
#include "tests/unit/mqtt/fake_transport.h"

namespace qv590::logger {
namespace {

using mqtt::ConnectOptions;
using mqtt::DecodePublish;
using mqtt::EncodeConnect;
using mqtt::EncodePublish;
using mqtt::LinkStatus;
using mqtt::PacketType;
using mqtt::PublishPacket;
using mqtt::RawPacket;
using mqtt::Will;
using testing::Connack;
using testing::FakeTransport;
using testing::PosixOutboxFile;
using testing::Puback;
using testing::ReadFile;

// The expected strings below repeat this moment: 2026-12-15 09:30:05 is the calldate
// 20261215093005 in payloads, call ids and page addresses. Changing it means changing them too.
constexpr logger::LocalTime kTime{2026, 12, 15, 9, 30, 5};

// The logger of this desk, with the desk link listening to it as in the program.
class DeskLinkTest : public ::testing::Test, public DeskLinkSink {
 protected:
  // The settings must be filled before Listen, because Listen takes the address of the link and so
  // builds it from them. The saved address is what lets tests count opened pages.
  DeskLinkTest() {
    settings.host = "127.0.0.1";
    settings.topic = "office";
    settings.desk = "A";
    settings.subscribe = true;
    platform.now = kTime;
    url.Save(L"http://crm/in");
    Listen();
  }

  // The logger of this desk tells the link, as the program sets it up.
  void Listen(logger::CallDirectory* directory = nullptr, logger::CallNotifier* notifier = nullptr) {
    // link() builds the link if there is none yet, and the logger receives its address, not
    // ownership. Calling this again keeps the same link and replaces the directory and notifier.
    logger.SetOffice({settings.desk, false, directory, notifier, {&link()}});
  }

  // A new link for changed settings, listening in place of the old one.
  void Relink() {
    // Between the reset and Listen the logger still has the address of the destroyed link, so no
    // event may reach it in between. The transport, the folder and the recorded lists carry over
    // to the new link.
    link_.reset();
    Listen();
  }
  DeskLink& link() {
    // Built on first use, with the fixture itself as the sink, so whatever the link receives comes
    // back through the On... methods below.
    if (!link_) link_ = std::make_unique<DeskLink>(settings, transport, file, OutboxPath(), *this);
    return *link_;
  }
  // The path is the same for each link of a test, so a new link finds the calls its predecessor
  // left there.
  std::wstring OutboxPath() const { return (folder.path() / "mqtt-outbox").wstring(); }
  std::string Outbox() const { return ReadFile(folder.path() / "mqtt-outbox"); }

  // Closes the loop: a call from another desk goes from the client through the link to this sink
  // and into the logger, where it shows up in the counter, the view, the log folder and the opened
  // pages.
  void OnReceivedCall(const logger::ReceivedCall& call) override { logger.LogCallFromElsewhere(call); }
  void OnStatusChanged(const LinkStatus& status) override { statuses.push_back(status); }
  void OnReceivedOutcome(const OutcomeMessage& message) override { outcomes.push_back(message); }
  void OnReceivedDone(const DoneMessage& message) override { dones.push_back(message); }
  void OnReceivedRecent(const RecentMessage& message) override { recents.push_back(message); }

  void BoxCall(int line, const std::string& number) {
    // Set before the event, which carries no number itself; the logger has to fetch it from the
    // device while handling the event. An index out of range throws.
    device.numberBytes.at(static_cast<std::size_t>(line)) = number;
    logger.OnDeviceEvent(DeviceEvent{line, EVT_CALLER_ID, 0});
  }
  // Plays the broker's side of a connection: the socket opens, then the CONNACK accepts it. Start
  // must have run before, or after a lost connection the timer. The packets the link sends on
  // connecting stay in the transport, so a test that does not want them has to drain them.
  void Connect() {
    link().MqttClient().OnOpened(0);
    link().MqttClient().OnReceived(Connack(), 0);
  }
  // Empties the transport and keeps the PUBLISH packets in sending order; acknowledgements,
  // subscriptions and the rest are dropped. A call whose result is ignored serves to start from
  // nothing.
  std::vector<PublishPacket> Sent() {
    std::vector<PublishPacket> publishes;
    for (const RawPacket& packet : transport.TakePackets())
      if (const auto publish = DecodePublish(packet)) publishes.push_back(*publish);
    return publishes;
  }
  // The bytes of a QoS 1 publish on the shared call topic. The call id is made of desk, calldate,
  // line and counter, so the same arguments mean the same call however the packet id differs; a
  // test that wants another call changes the counter. The line counts from 1 here.
  std::string Incoming(const std::string& desk, int line, const std::string& number, std::uint16_t packetId,
                       bool retain = false, int counter = 0) {
    // Equal to kTime, so a call built here is brand new by the desk's clock and may open its page.
    const std::string calldate = "20261215093005";
    const std::string payload =
        CallMessageJson({CallId(desk, calldate, line, counter), desk, line, number, calldate, "", ""});
    return EncodePublish({"office/call", payload, 1, retain, false, packetId, false});
  }

  // The order of these members matters: the folder exists before the platform that takes its path,
  // and the device, platform, view and address setting before the logger that uses them.
  MqttSettings settings;
  FakeTransport transport;
  PosixOutboxFile file;
  qv590::testing::TemporaryFolder folder;
  qv590::testing::PosixLoggerPlatform platform{folder.path()};
  qv590::testing::FakeLoggerView view;
  qv590::testing::FakeCallerIdDevice device;
  logger::UrlSetting url{platform};
  logger::CallerLogger logger{device, platform, view, url};
  // Declared after the transport, the outbox file and the logger, so it is destroyed before them.
  std::unique_ptr<DeskLink> link_;
  std::vector<LinkStatus> statuses;
  std::vector<OutcomeMessage> outcomes;
  std::vector<DoneMessage> dones;
  std::vector<RecentMessage> recents;
};

// The topics a SUBSCRIBE asks for (one filter each, as the client sends them).
std::vector<std::string> SubscribedTopics(const std::vector<RawPacket>& packets) {
  std::vector<std::string> topics;
  for (const RawPacket& packet : packets) {
    // A SUBSCRIBE body starts with a two-byte packet id and a two-byte length; one QoS byte
    // follows the filter. Fewer than 5 bytes cannot hold that much, and the reads below would run
    // past the end.
    if (packet.type != PacketType::Subscribe || packet.body.size() < 5) continue;
    // The length is big-endian: bytes 0x00 0x0B give 11, the length of "office/call". The casts to
    // unsigned char keep a byte of 0x80 or more from turning negative.
    const auto length = static_cast<std::size_t>(static_cast<unsigned char>(packet.body[2]) << 8 |
                                                 static_cast<unsigned char>(packet.body[3]));
    topics.push_back(packet.body.substr(4, length));
  }
  return topics;
}

std::vector<std::string> TopicsOf(const std::vector<PublishPacket>& sent) {
  std::vector<std::string> topics;
  for (const PublishPacket& publish : sent) topics.push_back(publish.topic);
  return topics;
}

// Until the broker has answered, the CONNECT is the sole packet. The status may go out no sooner
// than the CONNACK, which is why the two halves are checked apart.
TEST_F(DeskLinkTest, ConnectsAsTheDeskWithItsWillAndSaysOnline) {
  link().Start(0);
  link().MqttClient().OnOpened(0);
  const auto packets = transport.TakePackets();
  ASSERT_EQ(packets.size(), 1u);
  ConnectOptions expected;
  expected.clientId = "ringbook-A";
  // With a session that is not clean the broker keeps the subscriptions and the unacknowledged QoS
  // 1 messages for this client id while the desk is away.
  expected.cleanSession = false;
  expected.keepAliveSeconds = 30;
  // The will uses the same retained topic as the "online" below, so a desk that drops off without
  // a word has its status replaced by the broker.
  expected.will = Will{"office/desk/A/status", "offline", 1, true};
  // The raw body lacks the fixed header, which is two bytes here: the packet type and a length
  // that fits one byte because the rest is under 128 bytes.
  EXPECT_EQ(packets[0].body, EncodeConnect(expected).substr(2));

  link().MqttClient().OnReceived(Connack(), 0);
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].topic, "office/desk/A/status");
  EXPECT_EQ(sent[0].payload, "online");
  EXPECT_TRUE(sent[0].retain);
  EXPECT_EQ(sent[0].qos, 1);
}

// Follows one call through the outbox: written while there is no connection, sent on connecting,
// and removed after the acknowledgements.
TEST_F(DeskLinkTest, ACallFromTheBoxIsOnDiskBeforeItIsSentAndLeavesTheOutboxWhenAcknowledged) {
  link().Start(0);
  BoxCall(2, "+4930\xE9");  // Latin-1 e-acute from the box
  const std::string expected =
      "{\"id\":\"A-20261215093005-3-0\",\"desk\":\"A\",\"line\":3,\"number\":\"+4930\xC3\xA9\","
      "\"calldate\":\"20261215093005\",\"log\":\"call-03-12-15-202644(0)SS.txt\"}";
  // The outbox holds one message per line, in exactly the text that is published later.
  EXPECT_EQ(Outbox(), expected + "\n") << "kept while the broker is away";
  EXPECT_EQ(view.FieldText(logger::LoggerField::CallerId), L"+4930\u00e9") << "the call was handled as ever";

  Connect();
  auto sent = Sent();
  ASSERT_EQ(sent.size(), 3u);  // the waiting call for every desk and under this desk's level, then the status
  EXPECT_EQ(TopicsOf(sent), (std::vector<std::string>{"office/call", "office/desk/A/call", "office/desk/A/status"}));
  // Both copies carry the same payload, and neither is retained: a retained call would be handed
  // to desks that connect long afterwards.
  for (const PublishPacket& call : {sent[0], sent[1]}) {
    EXPECT_EQ(call.payload, expected);
    EXPECT_FALSE(call.retain);
    EXPECT_EQ(call.qos, 1);
  }
  EXPECT_EQ(sent[2].payload, "online");

  // The two copies have packet ids of their own. One acknowledgement leaves the file in place,
  // because the other copy might still be lost; the second removes the file altogether rather than
  // emptying it.
  link().MqttClient().OnReceived(Puback(sent[0].packetId), 1);
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "mqtt-outbox")) << "kept until both have arrived";
  link().MqttClient().OnReceived(Puback(sent[1].packetId), 1);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "mqtt-outbox"));
}

TEST_F(DeskLinkTest, CallsLeftByAnEarlierRunGoFirstInTheirOrder) {
  const std::string left = CallMessageJson({"A-20261214000000-1-0", "A", 1, "1", "20261214000000", "", ""});
  // The fixture has already built the link by now, so this passes only if the outbox is read no
  // earlier than Start.
  qv590::testing::WriteWholeFile(folder.path() / "mqtt-outbox", left + "\n");
  link().Start(0);
  // Appended behind the older call, not in place of it.
  BoxCall(0, "2");
  Connect();
  const auto sent = Sent();
  // Two calls on two topics each make four, and the status makes five. Both copies of one call go
  // before the next call, so the order holds on either topic.
  ASSERT_EQ(sent.size(), 5u);  // each call twice, then the status
  EXPECT_EQ(sent[0].payload, left);
  EXPECT_EQ(sent[1].payload, left);
  EXPECT_NE(sent[2].payload.find("\"number\":\"2\""), std::string::npos);
  EXPECT_EQ(sent[3].payload, sent[2].payload);
}

// With publishing off the desk still says it is online, but its calls are neither sent nor written
// to disk, so nothing waits to be sent if publishing is switched on later.
TEST_F(DeskLinkTest, PublishOffSendsNoCalls) {
  settings.publish = false;
  Relink();
  link().Start(0);
  Connect();
  BoxCall(0, "555");
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].payload, "online");
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "mqtt-outbox"));
}

// A state is not queued like a call: enabled and then disabled while away gives a single "offline"
// on connecting.
TEST_F(DeskLinkTest, TheBoxStateIsRetainedAndTheLatestIsSentOnConnecting) {
  link().Start(0);
  logger.OnDeviceEvent(DeviceEvent{0, EVT_USB_ENABLE, 0});
  logger.OnDeviceEvent(DeviceEvent{0, EVT_USB_DISABLE, 0});
  Connect();
  // The filter is needed because the same USB events also change the state of a line, which goes
  // out on a topic of its own.
  const auto onTheBox = [&] {
    std::vector<PublishPacket> box;
    for (PublishPacket& publish : Sent())
      if (publish.topic == "office/desk/A/box") box.push_back(std::move(publish));
    return box;
  };
  auto sent = onTheBox();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].payload, "offline");
  EXPECT_TRUE(sent[0].retain);
  // The box reports its state once for each line: one message says it.
  for (int line = 0; line < 4; ++line) logger.OnDeviceEvent(DeviceEvent{line, EVT_USB_ENABLE, 0});
  sent = onTheBox();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].payload, "online");
}

// A box that was there from the start gives no enable event, so the state comes from AnnounceBox.
// It arrives before the connection and has to be kept until then.
TEST_F(DeskLinkTest, ABoxThereFromTheStartIsSaidOnlineAtTheFirstConnection) {
  link().Start(0);
  logger.AnnounceBox(true);  // as the program does when the library's start found the box
  Connect();
  std::vector<std::string> box;
  for (const PublishPacket& publish : Sent())
    if (publish.topic == "office/desk/A/box") box.push_back(publish.payload);
  EXPECT_EQ(box, std::vector<std::string>{"online"});
}

// A received call takes the whole way of a call from the box, through view, log file and page, but
// must not be published again, or desks would pass one call round without end.
TEST_F(DeskLinkTest, ACallFromAnotherDeskIsLoggedShownAndOpenedOnceAndNotPublishedAgain) {
  link().Start(0);
  Connect();
  transport.TakePackets();
  // The literal is split because a hex escape takes in all the hex digits that follow: \x96555
  // would be read as one character.
  const std::string number =
      "\xD0\x96"
      "555";  // a Cyrillic letter: not Latin-1
  // Packet ids 7 and 8 differ, so it is the call id inside the payload that marks the second as a
  // repeat.
  link().MqttClient().OnReceived(Incoming("B", 4, number, 7), 1);
  link().MqttClient().OnReceived(Incoming("B", 4, number, 8), 2);  // redelivered: same id

  EXPECT_EQ(view.FieldText(logger::LoggerField::CallerId),
            L"\u0416"
            L"555")
      << "as received";
  // The line in a message already counts from 1 and is shown as it is, without the shift a box
  // event gets.
  EXPECT_EQ(view.FieldText(logger::LoggerField::LineId), L"4");
  EXPECT_EQ(view.FieldText(logger::LoggerField::CallDateTime), L"12-15-2026 09:30:05");
  EXPECT_EQ(view.FieldText(logger::LoggerField::LogFile), L"call-04-12-15-202644(0)SS.txt");
  // The file holds a single line, so the repeat was not appended. The letter is lost here alone;
  // the view and the address keep it.
  EXPECT_EQ(ReadFile(folder.path() / "Log" / "call-04-12-15-202644(0)SS.txt"), "Line:04|call:?555")
      << "the code page's form, its default character for what it lacks";
  EXPECT_EQ(logger.CallCounter(), 1);
  ASSERT_EQ(platform.openedAddresses.size(), 1u);
  // The letter goes into the address as its UTF-8 bytes, percent-encoded: D0 96 becomes %D0%96.
  EXPECT_EQ(platform.openedAddresses[0], L"http://crm/in?tel=%D0%96555&line=4&calldate=20261215093005");
  const auto packets = transport.TakePackets();
  // The repeat is acknowledged too. Left without an answer, it would stay with the broker and be
  // delivered again.
  ASSERT_EQ(packets.size(), 2u) << "both acknowledged, nothing published";
  EXPECT_EQ(packets[0].type, PacketType::Puback);
  EXPECT_EQ(packets[1].type, PacketType::Puback);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "mqtt-outbox"));
}

TEST_F(DeskLinkTest, OwnMessagesMalformedOnesAndOtherTopicsChangeNothing) {
  link().Start(0);
  Connect();
  // The broker sends a desk's calls back to it, since it subscribes to the topic it publishes on.
  // Handling them would log each of its own calls twice.
  const std::string own = Incoming("A", 1, "555", 1);
  // Broken JSON, an array in place of an object, an object lacking members, and 5,000 blanks.
  const std::string malformed[] = {"{", "[]", "{\"id\":\"x\"}", std::string(5000, ' ')};
  link().MqttClient().OnReceived(own, 1);
  std::uint16_t id = 2;
  for (const std::string& payload : malformed)
    link().MqttClient().OnReceived(EncodePublish({"office/call", payload, 1, false, false, id++, false}), 1);
  // The call itself is well formed, so the topic is what rules it out. It goes at QoS 0, which has
  // no packet id, hence the 0.
  link().MqttClient().OnReceived(
      EncodePublish(
          {"office/other", CallMessageJson({"B-1", "B", 1, "5", "20261215093005", "", ""}), 0, false, false, 0, false}),
      1);
  EXPECT_EQ(logger.CallCounter(), 0);
  EXPECT_TRUE(platform.openedAddresses.empty());
  EXPECT_EQ(view.FieldText(logger::LoggerField::CallerId), L"");
  // A bad payload costs that message, not the connection.
  EXPECT_TRUE(link().MqttClient().Connected());

  settings.subscribe = false;  // a desk that does not subscribe ignores even a good call
  Relink();
  link().Start(0);
  Connect();
  link().MqttClient().OnReceived(Incoming("B", 1, "555", 9), 1);
  EXPECT_EQ(logger.CallCounter(), 0);
}

// A retained call is handed over at every start and reconnect: never handled, and its id not remembered, so the
// same call sent plainly is still a call.
TEST_F(DeskLinkTest, BoundSendersCountACallOnlyUnderTheLevelOfTheDeskItNames) {
  // The topic and the desk named in the payload are given separately, so that they can disagree.
  // The counter keeps the ids apart, so a call that is not handled was not taken for a repeat.
  const auto call = [&](const std::string& topic, const std::string& desk, int counter, std::uint16_t packetId) {
    const std::string calldate = "20261215093005";
    const std::string payload = CallMessageJson({CallId(desk, calldate, 1, counter), desk, 1, "555", calldate, "", ""});
    link().MqttClient().OnReceived(EncodePublish({topic, payload, 1, false, false, packetId, false}), 1);
  };
  // Unbound, the desk listens to the shared topic; bound, to the desks' own levels in its place.
  // The level can tell who sent a call only where the broker lets each user publish under its own
  // level alone.
  const struct {
    bool bound;
    std::vector<std::string> subscribed;
    int handled;  // of the five calls below
  } cases[] = {
      {false, {"office/call", "office/desk/+/outcome", "office/desk/+/done", "office/desk/+/recent/+"}, 1},
      {true, {"office/desk/+/call", "office/desk/+/outcome", "office/desk/+/done", "office/desk/+/recent/+"}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bound ? "senders=bound" : "senders=any");
    settings.boundSenders = c.bound;
    Relink();
    link().Start(0);
    link().MqttClient().OnOpened(0);
    link().MqttClient().OnReceived(Connack(), 0);
    EXPECT_EQ(SubscribedTopics(transport.TakePackets()), c.subscribed);
    // The logger outlives the link and its counter runs on through both cases, so the difference
    // is what counts.
    const int before = logger.CallCounter();
    // The call to be handled has counter 0 in both cases, hence the same id twice. It counts again
    // because the new link does not know the ids its predecessor handled.
    call("office/call", "B", c.bound ? 10 : 0, 1);  // any client may publish here
    call("office/desk/B/call", "B", c.bound ? 0 : 11, 2);
    // The payload says B but the level says C, so it is dropped even though the filter with the
    // plus sign lets it through.
    call("office/desk/C/call", "B", 12, 3);  // C's user posting as B
    call("office/desk/B/x/call", "B", 13, 4);
    // The empty level and the empty desk name agree, and still the call is refused.
    call("office/desk//call", "", 14, 5);
    EXPECT_EQ(logger.CallCounter() - before, c.handled);
    // The farewell packets stay in the transport for the next case, where SubscribedTopics skips
    // them.
    link().Stop();
  }
}

TEST_F(DeskLinkTest, ARetainedCallIsIgnoredWhateverItHolds) {
  link().Start(0);
  Connect();
  transport.TakePackets();
  for (int reconnect = 0; reconnect < 3; ++reconnect) {
    link().MqttClient().OnReceived(Incoming("B", 2, "555", 1, true), 1);
    link().MqttClient().OnClosed(2);
    // A time far past the wait before a retry, so the link opens a new connection, which Connect
    // then answers.
    link().MqttClient().OnTimer(100000);
    Connect();
  }
  EXPECT_EQ(logger.CallCounter(), 0);
  EXPECT_TRUE(platform.openedAddresses.empty());
  // Not even the log folder exists, because nothing was logged to make it.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "Log"));
  EXPECT_EQ(view.FieldText(logger::LoggerField::CallerId), L"");
  std::size_t acknowledged = 0;
  for (const RawPacket& packet : transport.TakePackets()) acknowledged += packet.type == PacketType::Puback ? 1 : 0;
  EXPECT_EQ(acknowledged, 3u) << "each is acknowledged, so the broker does not send it again on this session";

  link().MqttClient().OnReceived(Incoming("B", 2, "555", 2, false), 3);
  EXPECT_EQ(logger.CallCounter(), 1);
  EXPECT_EQ(view.FieldText(logger::LoggerField::CallerId), L"555");
}

// Numbers end up in a line of the log, in the view and in a web address, so one with other signs
// is refused as a whole, not trimmed.
TEST_F(DeskLinkTest, ANumberWithAnythingButDigitsLettersBlanksAndPhoneSignsIsIgnored) {
  link().Start(0);
  Connect();
  // In turn: a line break that would start a second log line, a mark that reverses the direction
  // of text, a control character, the bar that separates fields in the log, and an emoji.
  const std::string forged[] = {"555\r\nLine:04|call:9",
                                "555\xE2\x80\xAE"
                                "1234",
                                "555\x07", "555|9", "\xF0\x9F\x93\x9E"};
  std::uint16_t id = 1;
  // A new counter for each call, so that a refusal cannot come from a repeated id.
  int counter = 0;
  for (const std::string& number : forged)
    link().MqttClient().OnReceived(Incoming("B", 1, number, id++, false, counter++), 1);
  EXPECT_EQ(logger.CallCounter(), 0);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "Log"));
  EXPECT_TRUE(platform.openedAddresses.empty());
  EXPECT_TRUE(link().MqttClient().Connected());

  // Plus sign, blank, brackets and hyphen are allowed, and the refused numbers before it have not
  // stopped the link from taking calls.
  link().MqttClient().OnReceived(Incoming("B", 1, "+1 (555) 010-9999", id++, false, counter++), 1);
  EXPECT_EQ(view.FieldText(logger::LoggerField::CallerId), L"+1 (555) 010-9999");
}

// This desk's own call of 127 characters beyond ASCII (254 bytes of UTF-8) is published, kept and read back
// from the outbox by the next run.
TEST_F(DeskLinkTest, ALongNumberBeyondAsciiSurvivesARestartInTheOutbox) {
  link().Start(0);
  // The box gives 127 bytes, one per character; in UTF-8 each takes two, which makes 254.
  BoxCall(1, std::string(127, '\xE9'));
  ASSERT_FALSE(Outbox().empty());
  // There was no connection and no Stop, so the file is all that carries the call to the next
  // link.
  link_.reset();
  Relink();
  link().Start(0);
  Connect();
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 3u) << "the call left by the first run (twice), then the status";
  const auto call = ParseCallMessage(sent[0].payload);
  ASSERT_TRUE(call);
  std::string expected;
  for (int i = 0; i < 127; ++i) expected += "\xC3\xA9";
  EXPECT_EQ(call->number, expected);
}

// Two rules hold back pages but not the calls themselves: a burst opens five at most, and a call
// that is too old by the desk's clock opens none.
TEST_F(DeskLinkTest, AQueuedFloodOfCallsOpensFivePagesAndNoneForOldCalls) {
  link().Start(0);
  Connect();
  // All eight arrive at time 10 with ids of their own. Eight are logged, and the last three open
  // no page.
  for (int i = 0; i < 8; ++i)
    link().MqttClient().OnReceived(Incoming("B", 1, "555", static_cast<std::uint16_t>(i + 1), false, i), 10);
  EXPECT_EQ(logger.CallCounter(), 8);
  EXPECT_EQ(platform.openedAddresses.size(), 5u);
  platform.now = {2026, 12, 15, 9, 45, 0};  // this desk's clock is now 15 minutes past the calls
  // Calldate 09:30:05 against a clock at 09:45:00 is 14 minutes 55 seconds. The call is logged and
  // shown, but the count of pages stays at five.
  link().MqttClient().OnReceived(Incoming("B", 2, "556", 20, false, 20), 100000);
  EXPECT_EQ(logger.CallCounter(), 9);
  EXPECT_EQ(view.FieldText(logger::LoggerField::CallerId), L"556");
  EXPECT_EQ(platform.openedAddresses.size(), 5u);
}

TEST_F(DeskLinkTest, OutcomesAndDoneMarksGoOnTheDesksOwnTopics) {
  link().Start(0);
  Connect();
  // Drops what connecting sent, so the counts below start from nothing.
  Sent();
  BoxCall(1, "555");
  auto sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].topic, "office/call");
  EXPECT_EQ(sent[1].topic, "office/desk/A/call");
  EXPECT_EQ(sent[1].payload, sent[0].payload) << "the same call on the desk's own topic";
  EXPECT_FALSE(sent[1].retain);
  link().PublishOutcome({"A-20261215093005-2-0", "A", 2, "ended", "20261215093120", 75});
  // The topic follows the desk that made the mark, not the one that had the call: B's call marked
  // by A goes under A's level.
  link().PublishDone({"B-20261215093005-1-4", "B", "A", "20261215093200"});
  sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].topic, "office/desk/A/outcome");
  EXPECT_EQ(sent[0].payload,
            "{\"id\":\"A-20261215093005-2-0\",\"desk\":\"A\",\"line\":2,\"outcome\":\"ended\","
            "\"time\":\"20261215093120\",\"talk\":75}");
  EXPECT_EQ(sent[0].qos, 1);
  EXPECT_FALSE(sent[0].retain);
  EXPECT_EQ(sent[1].topic, "office/desk/A/done");
  EXPECT_EQ(sent[1].payload,
            "{\"id\":\"B-20261215093005-1-4\",\"desk\":\"B\",\"by\":\"A\",\"time\":\"20261215093200\"}");

  settings.publish = false;
  Relink();
  link().Start(0);
  Connect();
  Sent();
  link().PublishOutcome({"A-1", "A", 2, "missed", "20261215093120", -1});
  link().PublishDone({"B-1", "B", "A", "20261215093200"});
  EXPECT_TRUE(Sent().empty()) << "publish=0";
}

// An outcome must come under the level of the desk whose call it is, a done mark under the level
// of whoever made it. What is retained, incomplete or from this desk goes no further.
TEST_F(DeskLinkTest, OutcomesAndDoneMarksOfOtherDesksAreCheckedThenHandedOn) {
  link().Start(0);
  Connect();
  const auto packets = transport.TakePackets();
  bool toOutcomes = false, toDones = false;
  for (const RawPacket& packet : packets) {
    if (packet.body.find("office/desk/+/outcome") != std::string::npos) toOutcomes = true;
    if (packet.body.find("office/desk/+/done") != std::string::npos) toDones = true;
  }
  EXPECT_TRUE(toOutcomes && toDones) << "subscribed to every desk's outcomes and done marks";
  // It has no "talk" member and is still accepted: a missed call has no talk time to tell.
  const std::string outcome =
      "{\"id\":\"B-1\",\"desk\":\"B\",\"line\":1,\"outcome\":\"missed\",\"time\":\"20261215093120\"}";
  const std::string done = "{\"id\":\"B-1\",\"desk\":\"B\",\"by\":\"board\",\"time\":\"20261215093200\"}";
  std::uint16_t id = 1;
  const auto receive = [&](const std::string& topic, const std::string& payload, bool retain = false) {
    link().MqttClient().OnReceived(EncodePublish({topic, payload, 1, retain, false, id++, false}), 1);
  };
  receive("office/desk/B/outcome", outcome);
  receive("office/desk/C/outcome", outcome);  // a desk telling of another's call
  receive("office/desk/A/outcome",
          "{\"id\":\"A-1\",\"desk\":\"A\",\"line\":1,\"outcome\":\"missed\",\"time\":\"20261215093120\"}");
  receive("office/desk/B/outcome", outcome, true);  // retained: old news
  receive("office/desk/B/outcome", "{\"id\":\"B-1\"}");
  // The sender here is "board", not the desk of the call. The next line has the same payload under
  // B's level and is dropped.
  receive("office/desk/board/done", done);
  receive("office/desk/B/done", done);  // by board, on B's topic
  receive("office/desk/A/done", "{\"id\":\"B-1\",\"desk\":\"B\",\"by\":\"A\",\"time\":\"20261215093200\"}");
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].id, "B-1");
  EXPECT_EQ(outcomes[0].outcome, "missed");
  ASSERT_EQ(dones.size(), 1u);
  EXPECT_EQ(dones[0].by, "board");

  settings.subscribe = false;
  Relink();
  link().Start(0);
  Connect();
  receive("office/desk/B/outcome", outcome);
  // The list belongs to the fixture and survives Relink, so 1 is the outcome from before and
  // nothing has been added.
  EXPECT_EQ(outcomes.size(), 1u) << "subscribe=0 hears nothing";
}

TEST_F(DeskLinkTest, TheUtcOffsetGoesWithEachCallAndAPeersOffsetDecidesItsPage) {
  // Set while the link already exists, so the offset is taken when the call is logged, not when
  // the link is built. It is in minutes.
  platform.utcOffset = 60;  // this desk: Central Europe in winter, its clock at 09:30:05
  link().Start(0);
  Connect();
  Sent();
  BoxCall(0, "555");
  const auto sent = Sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(ParseCallMessage(sent[0].payload)->utcOffset, 60);

  // A desk in London, its clock an hour behind: its call of 08:28 was two minutes ago.
  const auto fromLondon = [&](const char* calldate, std::optional<int> offset, std::uint16_t packetId) {
    CallMessage call{std::string("L-") + calldate + "-1-0", "L", 1, "777", calldate, "", "", offset};
    link().MqttClient().OnReceived(
        EncodePublish({"office/call", CallMessageJson(call), 1, false, false, packetId, false}), 10);
  };
  const std::size_t before = platform.openedAddresses.size();
  // 08:28:05 at offset 0 is 09:28:05 at offset 60, two minutes before this desk's 09:30:05.
  fromLondon("20261215082805", 0, 1);
  EXPECT_EQ(platform.openedAddresses.size(), before + 1) << "two minutes old: its page opens";
  // Without an offset the calldate is read by this desk's own clock: 08:28:06 is 1 hour, 1 minute
  // and 59 seconds ago, too old for a page. The one second of difference also gives the call a new
  // id.
  fromLondon("20261215082806", std::nullopt, 2);
  EXPECT_EQ(platform.openedAddresses.size(), before + 1) << "without its offset, an hour old by the clocks";
}

TEST_F(DeskLinkTest, StatusTextsSayHowTheDeskStandsInAFewWords) {
  settings.host = "mqtt.office.lan";
  using Kind = LinkStatus::Kind;
  // The number is the broker's CONNACK return code; 2, 4 and 5 have texts of their own, and 9
  // shows the general text for the rest. Connecting and being unreachable do not count as
  // problems, while a refusal or a desk name used twice does.
  const struct {
    LinkStatus status;
    const char* text;
    bool problem;
  } cases[] = {
      {{Kind::Connecting, 0}, "MQTT: connecting to mqtt.office.lan", false},
      {{Kind::Connected, 0}, "MQTT: connected", false},
      {{Kind::Unreachable, 0}, "MQTT: cannot reach mqtt.office.lan", false},
      {{Kind::Refused, 4}, "MQTT: broker refused the password", true},
      {{Kind::Refused, 5}, "MQTT: broker refused the password (not authorised)", true},
      {{Kind::Refused, 2}, "MQTT: broker refused the desk name", true},
      {{Kind::Refused, 9}, "MQTT: broker refused the connection", true},
      {{Kind::SubscriptionRefused, 0}, "MQTT: subscription refused", true},
      {{Kind::TakenOver, 0}, "MQTT: desk name A in use elsewhere", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeskStatusText(c.status, settings), c.text);
    EXPECT_EQ(IsDeskProblem(c.status), c.problem) << c.text;
  }
}

TEST_F(DeskLinkTest, TheSinkHearsEveryChangeOfStatus) {
  link().Start(0);
  link().MqttClient().OnOpened(0);
  // Code 4 refuses the connection. The link does not give up, and the timer below starts the next
  // attempt.
  link().MqttClient().OnReceived(Connack(4), 0);
  link().MqttClient().OnTimer(100000);
  link().MqttClient().OnOpened(100000);
  link().MqttClient().OnReceived(Connack(), 100000);
  // A SUBACK by hand: type 0x90, three bytes to follow, packet id 1 for the first subscription,
  // and 0x80 for a filter that was refused. The casts are needed because these values do not fit a
  // signed char inside braces.
  link().MqttClient().OnReceived(std::string{static_cast<char>(0x90), 3, 0, 1, static_cast<char>(0x80)}, 100000);
  using Kind = LinkStatus::Kind;
  // Starting and trying again add no Connecting entry. The refused subscription comes after
  // Connected and does not end the connection.
  EXPECT_EQ(statuses,
            (std::vector<LinkStatus>{{Kind::Refused, 4}, {Kind::Connected, 0}, {Kind::SubscriptionRefused, 0}}));
}

// On an orderly DISCONNECT the broker discards the will, so the link has to publish the retained
// "offline" itself, and before the DISCONNECT, since nothing may follow that.
TEST_F(DeskLinkTest, StoppingSaysOfflineThenDisconnects) {
  link().Start(0);
  Connect();
  transport.TakePackets();
  link().Stop();
  const auto packets = transport.TakePackets();
  ASSERT_EQ(packets.size(), 2u);
  const auto offline = DecodePublish(packets[0]);
  ASSERT_TRUE(offline);
  EXPECT_EQ(offline->topic, "office/desk/A/status");
  EXPECT_EQ(offline->payload, "offline");
  EXPECT_TRUE(offline->retain);
  EXPECT_EQ(packets[1].type, PacketType::Disconnect);
}

class NamingDirectory final : public logger::CallDirectory {
 public:
  // Knows a single number by exact comparison; an empty string means that there is no name.
  std::string NameFor(std::string_view number) override { return number == "02079460018" ? "Own Name" : ""; }
  std::string E164For(std::string_view) override { return {}; }
};

class RecordingNotifier final : public logger::CallNotifier {
 public:
  // Keeps the second text, with name and number, and ignores the first.
  void ShowCallNotice(const std::wstring&, const std::wstring& text) override { texts.push_back(text); }
  std::vector<std::wstring> texts;
};

TEST_F(DeskLinkTest, AKnownNameIsPublishedAndAReceivedOneUsedAfterThisDesksOwn) {
  NamingDirectory directory;
  RecordingNotifier notifier;
  // The same link, now with a directory and a notifier. Both are locals that the logger merely
  // points to, so they have to outlive each event of the test.
  Listen(&directory, &notifier);
  link().Start(0);
  Connect();
  transport.TakePackets();

  BoxCall(0, "02079460018");
  auto sent = Sent();
  ASSERT_EQ(sent.size(), 2u);  // on the calls' topic and on the desk's own
  EXPECT_EQ(sent[1].payload, sent[0].payload);
  // The name is the last member and follows the log file. A call without a name has no such
  // member, as the expected payloads of other tests show.
  EXPECT_NE(sent[0].payload.find(",\"log\":\"call-01-12-15-202644(0)SS.txt\",\"name\":\"Own Name\"}"),
            std::string::npos)
      << sent[0].payload;

  // Ids are given outright, so the three calls stay distinct although their calldate and line are
  // the same.
  const auto incoming = [&](const std::string& id, const std::string& number, const std::string& name,
                            std::uint16_t packetId) {
    CallMessage message{id, "B", 2, number, "20261215093005", "", name};
    link().MqttClient().OnReceived(
        EncodePublish({"office/call", CallMessageJson(message), 1, false, false, packetId, false}), 1);
  };
  incoming("B-1", "02079460018", "Their Name", 1);     // this desk knows it: its own name wins
  incoming("B-2", "07700900123", "Their Name", 2);     // only the message knows it
  incoming("B-3", "07700900124", "Bad\u202eName", 3);  // a name that is refused: the number alone
  // The first notice is the box's own call, the other three are the received ones. A name goes
  // above the number on a line of its own; a refused name is left out but does not cost the call.
  EXPECT_EQ(notifier.texts, (std::vector<std::wstring>{L"Own Name\n02079460018", L"Own Name\n02079460018",
                                                       L"Their Name\n07700900123", L"07700900124"}));
}

class LongNameDirectory final : public logger::CallDirectory {
 public:
  std::string NameFor(std::string_view) override { return name; }
  std::string E164For(std::string_view) override { return {}; }
  std::string name;
};

TEST_F(DeskLinkTest, ACallWithAPhonebookNameOfAnyLengthSurvivesARestartInTheOutbox) {
  LongNameDirectory directory;
  // Each character takes two bytes, so 2,000 of them make the 4,000.
  for (int i = 0; i < 2000; ++i) directory.name += "\xC3\xA9";  // 4,000 bytes: the message would pass 4 KB
  Listen(&directory);
  link().Start(0);
  BoxCall(1, "02079460018");
  link_.reset();
  Relink();
  link().Start(0);
  Connect();
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 3u) << "the call left by the first run (twice), then the status";
  const auto call = ParseCallMessage(sent[0].payload);
  ASSERT_TRUE(call) << "a desk receiving it takes it";
  // The name was cut to 256 bytes before it was written, here 128 whole characters, so that the
  // message stays within what a receiver accepts. Without the cut the call would be kept on disk
  // but could not be read back.
  EXPECT_EQ(call->name, directory.name.substr(0, 256));
}

// The count is a state like that of the box: the last value is kept while away, and a repeat of
// the same value is not sent.
TEST_F(DeskLinkTest, TheCountOfMissedCallsNotDoneIsRetainedAndSentAgainAtEachConnection) {
  link().Start(0);
  link().PublishMissedCount(3);  // before the connection: sent with it
  Connect();
  auto sent = Sent();
  ASSERT_EQ(TopicsOf(sent), (std::vector<std::string>{"office/desk/A/status", "office/desk/A/missed"}));
  EXPECT_EQ(sent[1].payload, "3");
  EXPECT_TRUE(sent[1].retain);
  link().PublishMissedCount(3);
  EXPECT_TRUE(Sent().empty()) << "unchanged, not sent again";
  // Zero is a value like the others and must be sent, or the retained 3 would stand at the broker.
  link().PublishMissedCount(0);
  sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].payload, "0");
}

// An outcome not known yet is written as an empty string, whereas the -1 and the empty last field
// leave their members out, as the payload expected below shows.
RecentMessage RecentOf(std::string id, std::string outcome = {}) {
  return {std::move(id), "A", 2, "+15551234567", "Ann", "20261215093005", std::move(outcome), -1, {}};
}

TEST_F(DeskLinkTest, EachRecentSlotIsRetainedAndOnlyOneThatChangedWhileAwayGoesAtTheConnection) {
  link().Start(0);
  // Slots run from 0 to 49. Before the connection one message per slot is kept, and a later one
  // for the same slot takes its place.
  link().PublishRecent(0, RecentOf("A-1"));
  link().PublishRecent(49, RecentOf("A-2"));
  link().PublishRecent(49, RecentOf("A-2", "missed"));  // the latest of a slot, once
  link().PublishRecent(50, RecentOf("A-3"));            // no such slot
  Connect();
  auto sent = Sent();
  ASSERT_EQ(TopicsOf(sent),
            (std::vector<std::string>{"office/desk/A/status", "office/desk/A/recent/0", "office/desk/A/recent/49"}));
  EXPECT_TRUE(sent[1].retain);
  EXPECT_EQ(sent[1].qos, 1);
  EXPECT_EQ(sent[1].payload,
            "{\"id\":\"A-1\",\"desk\":\"A\",\"line\":2,\"number\":\"+15551234567\",\"name\":\"Ann\","
            "\"time\":\"20261215093005\",\"outcome\":\"\"}");
  EXPECT_EQ(ParseRecentMessage(sent[2].payload)->outcome, "missed");
  link().PublishRecent(0, RecentOf("A-1"));
  EXPECT_TRUE(Sent().empty()) << "unchanged, not sent again";
  // The slot is used again for a newer call. What counts is whether the message differs from the
  // last one of that slot, not whether the slot was used before.
  link().PublishRecent(0, RecentOf("A-51", "answered"));  // the 51st call in slot 0
  const auto acked = Sent();
  ASSERT_EQ(TopicsOf(acked), (std::vector<std::string>{"office/desk/A/recent/0"}));
  // Acknowledged, so that no QoS 1 message is left to be sent again on the next connection, which
  // would spoil the list expected there.
  for (const auto& packets : {sent, acked})
    for (const PublishPacket& publish : packets) link().MqttClient().OnReceived(Puback(publish.packetId), 1);
  // Connected again: a slot that did not change while away is not sent again; one that did is.
  link().MqttClient().OnClosed(5);
  // Changed while the connection is down, so this slot alone goes out after the status.
  link().PublishRecent(1, RecentOf("A-52"));
  link().MqttClient().OnTimer(100000);
  Connect();
  EXPECT_EQ(TopicsOf(Sent()), (std::vector<std::string>{"office/desk/A/status", "office/desk/A/recent/1"}));

  settings.publish = false;
  Relink();
  link().Start(0);
  Connect();
  Sent();
  link().PublishRecent(3, RecentOf("A-9"));
  EXPECT_TRUE(Sent().empty()) << "publish=0";
}

// Unlike a retained call or outcome, a retained slot is wanted: it lets a desk that connects later
// see what happened before.
TEST_F(DeskLinkTest, RecentCallsOfOtherDesksAreCheckedRetainedOrNotThenHandedOn) {
  link().Start(0);
  Connect();
  Sent();
  std::uint16_t id = 1;
  const auto receive = [&](const std::string& topic, const std::string& payload, bool retain = true) {
    link().MqttClient().OnReceived(EncodePublish({topic, payload, 1, retain, false, id++, false}), 1);
  };
  const std::string b =
      "{\"id\":\"B-20261215093005-1-0\",\"desk\":\"B\",\"line\":1,\"number\":\"555\","
      "\"time\":\"20261215093005\",\"outcome\":\"missed\",\"done_by\":\"board\"}";
  // b with a member that pads it to the size given.
  const auto padded = [&](std::size_t size) {
    // Drops the closing brace to add the member. Two bytes are left for the quote and brace at the
    // end, so the size must be at least that of head plus 2, or the count of fill letters wraps
    // round.
    const std::string head = b.substr(0, b.size() - 1) + ",\"pad\":\"";
    return head + std::string(size - head.size() - 2, 'x') + "\"}";
  };
  // One rule is broken in each refused case. "01" is refused so that a slot has one spelling and
  // one topic, and 4,096 bytes is the last size that passes. The padding also shows that an
  // unknown member does no harm.
  const struct {
    const char* what;
    std::string topic;
    std::string payload;
    bool handed;
  } cases[] = {
      {"slot 0", "office/desk/B/recent/0", b, true},
      {"slot 49", "office/desk/B/recent/49", b, true},
      {"slot 50", "office/desk/B/recent/50", b, false},
      {"slot 01", "office/desk/B/recent/01", b, false},
      {"a slot naming another desk than its topic", "office/desk/C/recent/3", b, false},
      {"this desk's own", "office/desk/A/recent/3",
       "{\"id\":\"A-1\",\"desk\":\"A\",\"line\":1,\"number\":\"555\",\"time\":\"20261215093005\",\"outcome\":\"\"}",
       false},
      {"an id not under its desk", "office/desk/B/recent/3",
       "{\"id\":\"C-1\",\"desk\":\"B\",\"line\":1,\"number\":\"555\",\"time\":\"20261215093005\",\"outcome\":\"\"}",
       false},
      {"a slot of 4096 bytes", "office/desk/B/recent/4", padded(4096), true},
      {"a slot of 4097 bytes", "office/desk/B/recent/4", padded(4097), false},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so the size tells about that case alone.
    recents.clear();
    receive(c.topic, c.payload);
    EXPECT_EQ(recents.size(), c.handed ? 1u : 0u) << c.what;
    if (c.handed && !recents.empty()) {
      EXPECT_EQ(recents[0].doneBy, "board") << c.what;
    }
  }
  // Checks the helper itself: the case above would mean nothing if padded missed the size by a
  // byte.
  EXPECT_EQ(padded(4097).size(), 4097u);
  recents.clear();
  receive("office/desk/B/recent/7", b, false);
  EXPECT_EQ(recents.size(), 1u) << "live as well as retained";

  settings.subscribe = false;
  Relink();
  link().Start(0);
  Connect();
  recents.clear();
  receive("office/desk/B/recent/0", b);
  EXPECT_TRUE(recents.empty()) << "subscribe=0 hears nothing";
}

// With no discovery prefix set, the hub's topic is not subscribed to, and a birth message that
// arrives all the same brings no config.
TEST_F(DeskLinkTest, WithoutDiscoveryNothingOfItIsSubscribedOrSent) {
  link().Start(0);
  link().MqttClient().OnOpened(0);
  link().MqttClient().OnReceived(Connack(), 0);
  EXPECT_EQ(SubscribedTopics(transport.TakePackets()),
            (std::vector<std::string>{"office/call", "office/desk/+/outcome", "office/desk/+/done",
                                      "office/desk/+/recent/+"}));
  const std::uint8_t codes[] = {EVT_LINE_STATE, EVT_MISSED_CALL, EVT_USB_DISABLE, EVT_USB_ENABLE};
  BoxCall(1, "555");
  for (const std::uint8_t code : codes) logger.OnDeviceEvent(DeviceEvent{1, code, LS_RING});
  link().MqttClient().OnReceived(EncodePublish({"homeassistant/status", "online", 1, false, false, 3, false}), 10);
  // Well beyond the longest delay of five seconds after the birth message at 10, so a config that
  // was waiting would have gone out by now.
  link().MqttClient().OnTimer(60000);
  const auto sent = Sent();
  // The calls, the box and the line's states (for the office board), nothing of a hub's.
  EXPECT_EQ(TopicsOf(sent),
            (std::vector<std::string>{"office/call", "office/desk/A/call", "office/desk/A/line/2", "office/desk/A/box",
                                      "office/desk/A/line/2", "office/desk/A/box", "office/desk/A/line/2"}));
}

class DeskLinkHubTest : public DeskLinkTest {
 protected:
  // The base constructor has already built a link without discovery, so it has to be replaced once
  // the prefix is set.
  DeskLinkHubTest() {
    settings.discovery = "homeassistant";
    Relink();
  }
  void Line(int line, int code, std::int32_t data = 0) { logger.OnDeviceEvent(DeviceEvent{line, code, data}); }
  // What was published since the last look, each QoS 1 message acknowledged as a broker would.
  std::vector<PublishPacket> Sent() {
    // Hides the base method of the same name, so the tests of this fixture acknowledge by looking.
    // Nothing then stays in flight to be sent again at the next connection.
    std::vector<PublishPacket> sent = DeskLinkTest::Sent();
    for (const PublishPacket& publish : sent)
      if (publish.qos == 1) link().MqttClient().OnReceived(Puback(publish.packetId), 1);
    return sent;
  }
  // What went to topic since the last look.
  std::vector<PublishPacket> SentTo(const std::string& topic) {
    // Looks at one topic but drains them all: what went to other topics is gone afterwards and
    // cannot be checked later in the test.
    std::vector<PublishPacket> on;
    for (PublishPacket& publish : Sent())
      if (publish.topic == topic) on.push_back(std::move(publish));
    return on;
  }
  std::string Config() const {
    // Built by the same function that the link uses, so comparing with it shows that the right
    // config was sent, not that its members are right.
    return DiscoveryMessages(settings, DeskTopics(settings), SoftwareInfo{"9.8.7", "https://r.example/"})[0].payload;
  }
  // Hides the base version, which gives the link no software version and address. Both must equal
  // those in Config, or the payloads differ.
  void Relink() {
    link_.reset();
    link_ = std::make_unique<DeskLink>(settings, transport, file, OutboxPath(), *this,
                                       SoftwareInfo{"9.8.7", "https://r.example/"});
    Listen();
  }
};

TEST_F(DeskLinkHubTest, EveryConnectionSubscribesToTheHubAndSendsTheRetainedConfig) {
  link().Start(0);
  for (int connection = 0; connection < 2; ++connection) {
    Connect();
    // Taken raw, because the SUBSCRIBE packets are wanted as well; the acknowledgements are
    // therefore given by hand.
    const auto packets = transport.TakePackets();
    for (const RawPacket& packet : packets)
      if (const auto publish = DecodePublish(packet)) link().MqttClient().OnReceived(Puback(publish->packetId), 1);
    EXPECT_EQ(SubscribedTopics(packets),
              (std::vector<std::string>{"office/call", "office/desk/+/outcome", "office/desk/+/done",
                                        "office/desk/+/recent/+", "homeassistant/status"}));
    std::vector<PublishPacket> configs;
    for (const RawPacket& packet : packets)
      if (auto publish = DecodePublish(packet); publish && publish->topic.ends_with("/config"))
        configs.push_back(*publish);
    // One config on the second connection too: it is sent again although the broker holds the
    // retained copy.
    ASSERT_EQ(configs.size(), 1u) << connection;
    EXPECT_EQ(configs[0].topic, "homeassistant/device/ringbook_A/config");
    EXPECT_EQ(configs[0].payload, Config());
    EXPECT_NE(configs[0].payload.find("\"sw\":\"9.8.7\""), std::string::npos);
    EXPECT_TRUE(configs[0].retain);
    EXPECT_EQ(configs[0].qos, 1);
    link().MqttClient().OnClosed(1);
    link().MqttClient().OnTimer(100000);
  }
}

TEST_F(DeskLinkHubTest, LegacyConfigsGoOnePerEntity) {
  settings.discoveryLegacy = true;
  Relink();
  link().Start(0);
  Connect();
  std::vector<std::string> configs;
  for (const PublishPacket& publish : Sent())
    if (publish.topic.ends_with("/config") && publish.retain) configs.push_back(publish.topic);
  // One event, one box sensor and four lines make six messages, in place of the single one for the
  // whole device.
  EXPECT_EQ(configs,
            (std::vector<std::string>{
                "homeassistant/event/ringbook_A/calls/config", "homeassistant/binary_sensor/ringbook_A/box/config",
                "homeassistant/sensor/ringbook_A/line1/config", "homeassistant/sensor/ringbook_A/line2/config",
                "homeassistant/sensor/ringbook_A/line3/config", "homeassistant/sensor/ringbook_A/line4/config"}));
}

// After a restart the hub says "online" and may have lost the config, so the link sends it again
// after a random delay; the spread keeps many desks from answering at once.
TEST_F(DeskLinkHubTest, TheHubComingOnlineBringsTheConfigAgainAfterTheDelayAndNotBefore) {
  link().Start(0);
  Connect();
  Sent();
  struct Case {
    std::string payload;
    bool retain;
    bool again;
  };
  // A retained "online" counts as much as a live one. The text must match in full, so "on" does
  // nothing.
  const Case cases[] = {
      {"online", false, true}, {"online", true, true}, {"offline", false, false}, {"on", false, false}};
  mqtt::Millis now = 1000;
  std::uint16_t packetId = 1;
  for (const Case& c : cases) {
    // Seeding the link and a generator of the test's own alike makes both draw the same delay, so
    // the test knows to the millisecond when the config is due.
    link().SeedDelay(now);
    DelayRandom same(now);
    const mqtt::Millis delay = same.NextDelay();
    link().MqttClient().OnReceived(
        EncodePublish({"homeassistant/status", c.payload, 1, c.retain, false, packetId++, false}), now);
    if (c.again) {
      EXPECT_EQ(link().MqttClient().NextTimer(), std::optional<mqtt::Millis>(now + delay)) << c.payload;
      // Another birth while it waits neither puts it off nor adds one.
      link().MqttClient().OnReceived(
          EncodePublish({"homeassistant/status", "online", 1, false, false, packetId++, false}), now + delay - 2);
      EXPECT_EQ(link().MqttClient().NextTimer(), std::optional<mqtt::Millis>(now + delay)) << c.payload;
    }
    // One millisecond early there must be nothing, and at the exact time one config, even after
    // the second birth message.
    link().MqttClient().OnTimer(now + delay - 1);
    EXPECT_TRUE(SentTo("homeassistant/device/ringbook_A/config").empty()) << "not before the delay: " << c.payload;
    link().MqttClient().OnTimer(now + delay);
    const auto configs = SentTo("homeassistant/device/ringbook_A/config");
    ASSERT_EQ(configs.size(), c.again ? 1u : 0u) << c.payload;
    if (c.again) {
      EXPECT_EQ(configs[0].payload, Config());
    }
    // Longer than the longest delay of 5,000, so no config of one case falls into the next.
    now += 10000;
    link().MqttClient().OnReceived(Puback(1), now);  // keeps nothing in flight worth noticing
  }
}

TEST(DelayRandom, EveryDelayIsOneToFiveSecondsAndTheyVary) {
  // Small, neighbouring and very large seeds, including zero, which leaves some generators stuck
  // on one value.
  for (const std::uint64_t seed : {0ull, 1ull, 0xFFFFFFFFull, 0x123456789ABCull, 1766000000000ull}) {
    DelayRandom random(seed);
    // Each starts at the opposite bound, so the first delay replaces both.
    mqtt::Millis shortest = kLongestRediscovery, longest = kShortestRediscovery;
    for (int i = 0; i < 100000; ++i) {  // 25 times the 4001 values: each comes, for any seed
      const mqtt::Millis delay = random.NextDelay();
      shortest = std::min(shortest, delay);
      longest = std::max(longest, delay);
    }
    // Equality checks two things at once: no delay lies outside 1,000 to 5,000, and both ends do
    // occur. The draws follow from the seed, so the result is the same on each run.
    EXPECT_EQ(shortest, 1000u) << seed;
    EXPECT_EQ(longest, 5000u) << seed;
  }
  EXPECT_NE(DelayRandom(1).NextDelay(), DelayRandom(2).NextDelay()) << "the seed matters";
}

TEST_F(DeskLinkHubTest, EachLineStateIsRetainedOnlyWhenItChangesAndTheLatestSentOnConnecting) {
  link().Start(0);
  Line(0, EVT_LINE_STATE, LS_RING);
  Line(0, EVT_LINE_STATE, LS_HOOK_OFF_PR_POS);  // a newer one replaces it while away
  Line(3, EVT_LINE_STATE, LS_NO_LINE);
  Connect();
  auto sent = Sent();
  std::vector<std::string> lines;
  for (const PublishPacket& publish : sent)
    if (publish.topic.find("/line/") != std::string::npos) {
      EXPECT_TRUE(publish.retain);
      EXPECT_EQ(publish.qos, 1);
      lines.push_back(publish.topic + " " + publish.payload);
    }
  EXPECT_EQ(lines, (std::vector<std::string>{"office/desk/A/line/1 off-hook", "office/desk/A/line/4 no-line"}));

  struct Step {
    int line;
    int code;
    std::int32_t data;
    std::string sent;  // "" for nothing
  };
  // Several device states share one text, and the text is what is compared: on-hook followed by
  // no-hook is "idle" both times and sends nothing. An unknown state such as 99 leaves the last
  // text standing. The event code decides whether the data is a state at all, so a dialled digit
  // with the value of LS_RING is passed over.
  const Step steps[] = {
      {1, EVT_LINE_STATE, LS_RING, "office/desk/A/line/2 ringing"},
      {1, EVT_LINE_STATE, LS_RING, ""},  // the same text again
      {1, EVT_LINE_STATE, LS_HOOK_OFF_PR_NEG, "office/desk/A/line/2 off-hook"},
      {1, EVT_LINE_STATE, LS_HOOK_ON_PR_POS, "office/desk/A/line/2 idle"},
      {1, EVT_LINE_STATE, LS_NO_HOOK_NOPR, ""},  // idle still
      {1, EVT_LINE_STATE, 99, ""},
      {1, EVT_LINE_STATE, LS_NO_LINE, "office/desk/A/line/2 no-line"},
      {1, EVT_USB_DISABLE, 0, "office/desk/A/line/2 disabled"},
      {1, EVT_USB_ENABLE, 0, "office/desk/A/line/2 idle"},
      {2, EVT_LINE_STATE, LS_RING, "office/desk/A/line/3 ringing"},
      {2, EVT_LINE_STATE, LS_RING_OFF, "office/desk/A/line/3 idle"},
      {2, EVT_DIAL_DIGIT, LS_RING, ""},
      {2, EVT_TALK_TIME, LS_RING, ""},
      {4, EVT_LINE_STATE, LS_RING, ""},  // the box has four lines
  };
  for (const Step& step : steps) {
    Line(step.line, step.code, step.data);
    std::vector<std::string> got;
    // The box topic is left out, because disabling and enabling also change the state of the box.
    for (const PublishPacket& publish : Sent())
      if (publish.topic != "office/desk/A/box") got.push_back(publish.topic + " " + publish.payload);
    EXPECT_EQ(got, step.sent.empty() ? std::vector<std::string>{} : std::vector<std::string>{step.sent})
        << step.line << " " << step.code << " " << step.data;
  }
  link().MqttClient().OnClosed(1);
  link().MqttClient().OnTimer(100000);
  Connect();
  lines.clear();
  for (const PublishPacket& publish : Sent())
    if (publish.topic.find("/line/") != std::string::npos) lines.push_back(publish.topic + " " + publish.payload);
  // All four lines come again although none changed while away and all were acknowledged, unlike
  // the recent slots, where just the changed ones go.
  EXPECT_EQ(lines, (std::vector<std::string>{"office/desk/A/line/1 off-hook", "office/desk/A/line/2 idle",
                                             "office/desk/A/line/3 idle", "office/desk/A/line/4 no-line"}));
}

// The event for the hub goes out beside the call message and repeats its id and calldate, so that
// a missed call can be matched to the incoming one.
TEST_F(DeskLinkHubTest, ACallGivesAnIncomingEventAndItsMissedCallOneMissedWithTheSameId) {
  link().Start(0);
  Connect();
  Sent();
  BoxCall(1, "+4930123");
  auto sent = Sent();
  ASSERT_EQ(TopicsOf(sent), (std::vector<std::string>{"office/call", "office/desk/A/call", "office/desk/A/event"}));
  const auto call = ParseCallMessage(sent[0].payload);
  ASSERT_TRUE(call);
  EXPECT_EQ(sent[0].payload.find("event_type"), std::string::npos) << "the call message keeps its members";
  const std::string incoming = "{\"event_type\":\"incoming\",\"line\":2,\"number\":\"+4930123\",\"calldate\":\"" +
                               call->calldate + "\",\"id\":\"" + call->id + "\"}";
  EXPECT_EQ(sent[2].payload, incoming);
  EXPECT_FALSE(sent[2].retain);
  EXPECT_EQ(sent[2].qos, 1);
  EXPECT_EQ(call->id, "A-20261215093005-2-0");

  // The end of ringing must not make the link forget the call, because the missed event comes
  // after it and needs its number and id.
  Line(1, EVT_LINE_STATE, LS_RING_OFF);
  Line(1, EVT_MISSED_CALL);
  sent = SentTo("office/desk/A/event");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].payload, "{\"event_type\":\"missed\",\"line\":2,\"number\":\"+4930123\",\"calldate\":\"" +
                                 call->calldate + "\",\"id\":\"" + call->id + "\"}");
  // The first missed event used up the call, so a second finds nothing to report.
  Line(1, EVT_MISSED_CALL);
  EXPECT_TRUE(SentTo("office/desk/A/event").empty()) << "once per call";
}

TEST_F(DeskLinkHubTest, MissedGivesNothingWithoutALoggedCallAfterAnAnswerOrForACallFromAnotherDesk) {
  link().Start(0);
  Connect();
  Sent();
  // There is no number or id to put in an event, so none is sent.
  Line(0, EVT_MISSED_CALL);  // no call logged on line 1
  EXPECT_TRUE(SentTo("office/desk/A/event").empty());

  BoxCall(2, "555");
  // This is the incoming event. It is taken here so that the checks below see missed events alone.
  EXPECT_EQ(SentTo("office/desk/A/event").size(), 1u);
  Line(3, EVT_MISSED_CALL);  // another line
  EXPECT_TRUE(SentTo("office/desk/A/event").empty());
  // Picking up marks the call as answered, and hanging up again does not undo that.
  Line(2, EVT_LINE_STATE, LS_HOOK_OFF_PR_POS);
  Line(2, EVT_LINE_STATE, LS_HOOK_ON_PR_POS);
  Line(2, EVT_MISSED_CALL);  // answered, so not this call's
  EXPECT_TRUE(SentTo("office/desk/A/event").empty());

  link().MqttClient().OnReceived(Incoming("B", 4, "777", 9), 1);
  ASSERT_EQ(view.FieldText(logger::LoggerField::CallerId), L"777");
  Line(3, EVT_MISSED_CALL);
  EXPECT_TRUE(SentTo("office/desk/A/event").empty()) << "another desk's call is not this desk's line";
}

// Calls and their incoming and missed events are held back with publishing off, but a line's state
// is still sent, as the box's and the desk's are.
TEST_F(DeskLinkHubTest, PublishOffSendsNoEventsButTheLines) {
  settings.publish = false;
  Relink();
  link().Start(0);
  Connect();
  Sent();
  Line(0, EVT_LINE_STATE, LS_RING);
  BoxCall(0, "555");
  Line(0, EVT_MISSED_CALL);
  EXPECT_EQ(TopicsOf(Sent()), (std::vector<std::string>{"office/desk/A/line/1"}));
}

}  // namespace
}  // namespace qv590::logger
