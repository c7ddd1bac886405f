/*
 * Joins a real CallerLogger to a DeskLink over a fake transport, with the test itself playing the
 * broker. A call from the box goes from the device event through the logger to the link, which
 * writes it to the outbox file and then publishes it to the desks' shared topic. A call from
 * another desk goes the opposite way: the link decodes it and gives it to the fixture as
 * ReceivedCallSink, which passes it to the same logger. Start comes first, then the connection;
 * what happened in between waits for the broker's acceptance.
 */
#include "logger/mqtt/desk_link.h"

#include <gtest/gtest.h>

#include "tests/unit/mqtt/fake_transport.h"
#include "logger/caller_logger.h"
#include "logger/mqtt/call_message.h"
#include "tests/unit/logger/mqtt/posix_outbox_file.h"
#include "tests/unit/logger/fake_caller_id_device.h"
#include "tests/unit/logger/fake_logger_view.h"
#include "tests/unit/logger/posix_logger_platform.h"

namespace qv590::logger {
namespace {

using mqtt::ConnectOptions;
using mqtt::EncodeConnect;
using mqtt::EncodePublish;
using mqtt::PacketType;
using mqtt::PublishPacket;
using mqtt::RawPacket;
using mqtt::Will;
using testing::Connack;
using testing::FakeTransport;
using testing::PosixOutboxFile;
using testing::Puback;
using testing::ReadFile;

// A fixed clock, since the time goes into the ids, the calldate and the names of the log files
// that the tests compare.
constexpr logger::LocalTime kTime{2026, 12, 15, 9, 30, 5};

// The logger of this desk, with the desk link listening to it as in the program.
class DeskLinkTest : public ::testing::Test, public ReceivedCallSink {
 protected:
  DeskLinkTest() {
    settings.host = "127.0.0.1";
    settings.topic = "office";
    settings.desk = "A";
    settings.subscribe = true;
    platform.now = kTime;
    // With an address saved, a logged call opens it, which shows in platform.openedAddresses.
    url.Save(L"http://crm/in");
    logger.SetListener(&link());
  }

  // A new link for changed settings, listening in place of the old one.
  void Relink() {
    // link() makes a new link only when there is none, so the old one has to go first. No device
    // event may come before the logger has its new listener.
    link_.reset();
    logger.SetListener(&link());
  }
  // The link is made on first use, which is already in the fixture's constructor. A test that
  // changes the settings therefore needs Relink.
  DeskLink& link() {
    if (!link_) link_ = std::make_unique<DeskLink>(settings, transport, file, OutboxPath(), *this);
    return *link_;
  }
  std::wstring OutboxPath() const { return (folder.path() / "mqtt-outbox").wstring(); }
  std::string Outbox() const { return ReadFile(folder.path() / "mqtt-outbox"); }

  void OnReceivedCall(int lineNumber, const std::wstring& number, const logger::LocalTime& time,
                      const std::string& name) override {
    // Logged as a call from elsewhere and not as one from the box; the link must not publish it
    // again, or desks would send each other the same call.
    logger.LogCallFromElsewhere(lineNumber, number, time, name);
  }

  void BoxCall(int line, const std::string& number) {
    // The event carries only the line and its kind, so the number has to be in the device before
    // the logger is told. Lines count from 0 here and from 1 in messages and ids.
    device.numberBytes.at(static_cast<std::size_t>(line)) = number;
    logger.OnDeviceEvent(DeviceEvent{line, EVT_CALLER_ID, 0});
  }
  // The opened connection makes the client send its CONNECT, and the CONNACK lets the waiting
  // messages go. Start must have been called before.
  void Connect() {
    link().client().OnOpened(0);
    link().client().OnReceived(Connack(), 0);
  }
  // Empties the transport, so each call returns only what was sent since the last one. Packets of
  // other types are taken out and dropped too.
  std::vector<PublishPacket> Sent() {
    std::vector<PublishPacket> publishes;
    for (const RawPacket& packet : transport.TakePackets())
      if (const auto publish = DecodePublish(packet)) publishes.push_back(*publish);
    return publishes;
  }
  // The id comes from the desk, time and line, so a second message with the same desk and line is
  // the same call again, whatever its packet id.
  std::string Incoming(const std::string& desk, int line, const std::string& number, std::uint16_t packetId) {
    const std::string calldate = "20261215093005";
    const std::string payload =
        CallMessageJson({CallId(desk, calldate, line, 0), desk, line, number, calldate, "", ""});
    return EncodePublish({"office/call", payload, 1, false, false, packetId, false});
  }

  MqttSettings settings;
  FakeTransport transport;
  PosixOutboxFile file;
  qv590::testing::TemporaryFolder folder;
  qv590::testing::PosixLoggerPlatform platform{folder.path()};
  qv590::testing::FakeLoggerView view;
  qv590::testing::FakeCallerIdDevice device;
  logger::UrlSetting url{platform};
  logger::CallerLogger logger{device, platform, view, url};
  // Declared last and so destroyed first, while the transport, the file and the logger are still
  // there.
  std::unique_ptr<DeskLink> link_;
};

TEST_F(DeskLinkTest, ConnectsAsTheDeskWithItsWillAndSaysOnline) {
  link().Start(0);
  link().client().OnOpened(0);
  const auto packets = transport.TakePackets();
  // Only the CONNECT goes out before the broker has accepted; the status has to wait for the
  // CONNACK.
  ASSERT_EQ(packets.size(), 1u);
  ConnectOptions expected;
  expected.clientId = "ringbook-A";
  // Without a clean session the broker keeps the desk's session, and the messages for it, while it
  // is away.
  expected.cleanSession = false;
  expected.keepAliveSeconds = 30;
  expected.will = Will{"office/desk/A/status", "offline", 1, true};
  // body holds the packet after its fixed header. The packet is 53 bytes long after it, below 128,
  // so the length takes one byte and the header two.
  EXPECT_EQ(packets[0].body, EncodeConnect(expected).substr(2));

  link().client().OnReceived(Connack(), 0);
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].topic, "office/desk/A/status");
  EXPECT_EQ(sent[0].payload, "online");
  // Retained, so a desk that connects later learns this state at once, and the retained will
  // replaces it when the connection is lost.
  EXPECT_TRUE(sent[0].retain);
  EXPECT_EQ(sent[0].qos, 1);
}

TEST_F(DeskLinkTest, ACallFromTheBoxIsOnDiskBeforeItIsSentAndLeavesTheOutboxWhenAcknowledged) {
  link().Start(0);
  BoxCall(2, "+4930\xE9");  // Latin-1 e-acute from the box
  const std::string expected =
      "{\"id\":\"A-20261215093005-3-0\",\"desk\":\"A\",\"line\":3,\"number\":\"+4930\xC3\xA9\","
      "\"calldate\":\"20261215093005\",\"log\":\"call-03-12-15-202644(0)SS.txt\"}";
  EXPECT_EQ(Outbox(), expected + "\n") << "kept while the broker is away";
  EXPECT_EQ(view.FieldText(logger::LoggerField::CallerId), L"+4930\u00e9") << "the call was handled as ever";

  Connect();
  auto sent = Sent();
  ASSERT_EQ(sent.size(), 2u);  // the waiting call, then the status
  EXPECT_EQ(sent[0].topic, "office/call");
  EXPECT_EQ(sent[0].payload, expected);
  EXPECT_FALSE(sent[0].retain);
  EXPECT_EQ(sent[0].qos, 1);
  EXPECT_EQ(sent[1].payload, "online");

  // The acknowledgement is matched by packet id. Once no call is waiting, the outbox file itself
  // is removed.
  link().client().OnReceived(Puback(sent[0].packetId), 1);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "mqtt-outbox"));
}

TEST_F(DeskLinkTest, CallsLeftByAnEarlierRunGoFirstInTheirOrder) {
  const std::string left = CallMessageJson({"A-20261214000000-1-0", "A", 1, "1", "20261214000000", "", ""});
  // The link exists by now, so the calls left over are not read when it is made but later, from
  // Start on.
  qv590::testing::WriteWholeFile(folder.path() / "mqtt-outbox", left + "\n");
  link().Start(0);
  BoxCall(0, "2");
  Connect();
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].payload, left);
  EXPECT_NE(sent[1].payload.find("\"number\":\"2\""), std::string::npos);
}

TEST_F(DeskLinkTest, PublishOffSendsNoCalls) {
  settings.publish = false;
  Relink();
  link().Start(0);
  Connect();
  BoxCall(0, "555");
  const auto sent = Sent();
  // Only the status goes out, and the call is not stored either, so it can't be sent later by
  // surprise.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].payload, "online");
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "mqtt-outbox"));
}

TEST_F(DeskLinkTest, TheBoxStateIsRetainedAndTheLatestIsSentOnConnecting) {
  link().Start(0);
  // Both states come before the connection and only the last, offline, is sent; box states are not
  // queued one by one as calls are.
  logger.OnDeviceEvent(DeviceEvent{0, EVT_USB_ENABLE, 0});
  logger.OnDeviceEvent(DeviceEvent{0, EVT_USB_DISABLE, 0});
  Connect();
  auto sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].topic, "office/desk/A/box");
  EXPECT_EQ(sent[1].payload, "offline");
  EXPECT_TRUE(sent[1].retain);
  logger.OnDeviceEvent(DeviceEvent{0, EVT_USB_ENABLE, 0});
  sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].payload, "online");
}

TEST_F(DeskLinkTest, ACallFromAnotherDeskIsLoggedShownAndOpenedOnceAndNotPublishedAgain) {
  link().Start(0);
  Connect();
  // Drops the packets of connecting, so that the count further down covers only the answers to the
  // two messages.
  transport.TakePackets();
  // The number is split into two literals because a hex escape takes in every hex digit after it,
  // and \xAC555 would be one escape.
  link().client().OnReceived(Incoming("B", 4,
                                      "\xE2\x82\xAC"
                                      "555",
                                      7),
                             1);  // a euro sign: not Latin-1
  link().client().OnReceived(Incoming("B", 4,
                                      "\xE2\x82\xAC"
                                      "555",
                                      8),
                             2);  // redelivered: same id

  EXPECT_EQ(view.FieldText(logger::LoggerField::LineId), L"4");
  EXPECT_EQ(view.FieldText(logger::LoggerField::CallDateTime), L"12-15-2026 09:30:05");
  EXPECT_EQ(view.FieldText(logger::LoggerField::LogFile), L"call-04-12-15-202644(0)SS.txt");
  EXPECT_EQ(logger.CallCounter(), 1);
  ASSERT_EQ(platform.openedAddresses.size(), 1u);
  // The euro sign has no Latin-1 form and becomes a question mark, written %3F in the address.
  EXPECT_EQ(platform.openedAddresses[0], L"http://crm/in?tel=%3F555&line=4&calldate=20261215093005");
  const auto packets = transport.TakePackets();
  // The repeated message is acknowledged as well, though it changes nothing; without that the
  // broker could deliver it again.
  ASSERT_EQ(packets.size(), 2u) << "both acknowledged, nothing published";
  EXPECT_EQ(packets[0].type, PacketType::Puback);
  EXPECT_EQ(packets[1].type, PacketType::Puback);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "mqtt-outbox"));
}

TEST_F(DeskLinkTest, OwnMessagesMalformedOnesAndOtherTopicsChangeNothing) {
  link().Start(0);
  Connect();
  // A desk that subscribes to the topic it publishes to gets its own calls back from the broker.
  // They are known by the desk in the message and were logged when the box reported them.
  const std::string own = Incoming("A", 1, "555", 1);
  const std::string malformed[] = {"{", "[]", "{\"id\":\"x\"}", std::string(5000, ' ')};
  link().client().OnReceived(own, 1);
  std::uint16_t id = 2;
  for (const std::string& payload : malformed)
    link().client().OnReceived(EncodePublish({"office/call", payload, 1, false, false, id++, false}), 1);
  // A well-formed call under another topic: it is the topic that rules it out.
  link().client().OnReceived(
      EncodePublish(
          {"office/other", CallMessageJson({"B-1", "B", 1, "5", "20261215093005", "", ""}), 0, false, false, 0, false}),
      1);
  EXPECT_EQ(logger.CallCounter(), 0);
  EXPECT_TRUE(platform.openedAddresses.empty());
  EXPECT_EQ(view.FieldText(logger::LoggerField::CallerId), L"");
  // Bad content does not cost the connection, so good calls can still come in.
  EXPECT_TRUE(link().client().Connected());

  settings.subscribe = false;  // a desk that does not subscribe ignores even a good call
  Relink();
  link().Start(0);
  Connect();
  link().client().OnReceived(Incoming("B", 1, "555", 9), 1);
  EXPECT_EQ(logger.CallCounter(), 0);
}

TEST_F(DeskLinkTest, StoppingSaysOfflineThenDisconnects) {
  link().Start(0);
  Connect();
  transport.TakePackets();
  // After a proper DISCONNECT the broker discards the will, so the link has to publish offline
  // itself, and before the DISCONNECT.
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

// Knows one number and answers with an empty string for the others, which stands for no name.
class NamingDirectory final : public logger::CallDirectory {
 public:
  std::string NameFor(std::string_view number) override { return number == "02079460018" ? "Own Name" : ""; }
  std::string E164For(std::string_view) override { return {}; }
};

class RecordingNotifier final : public logger::CallNotifier {
 public:
  void ShowCallNotice(const std::wstring&, const std::wstring& text) override { texts.push_back(text); }
  std::vector<std::wstring> texts;
};

TEST_F(DeskLinkTest, AKnownNameIsPublishedAndAReceivedOneUsedAfterThisDesksOwn) {
  NamingDirectory directory;
  RecordingNotifier notifier;
  logger.SetDirectory(&directory);
  logger.SetNotifier(&notifier);
  link().Start(0);
  Connect();
  transport.TakePackets();

  // This call raises a notice too, which is the first of the four compared at the end.
  BoxCall(0, "02079460018");
  auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].payload.find(",\"log\":\"call-01-12-15-202644(0)SS.txt\",\"name\":\"Own Name\"}"),
            std::string::npos)
      << sent[0].payload;

  // Each message gets an id of its own, so none is taken for a repeat of another.
  const auto incoming = [&](const std::string& id, const std::string& number, const std::string& name,
                            std::uint16_t packetId) {
    CallMessage message{id, "B", 2, number, "20261215093005", "", name};
    link().client().OnReceived(
        EncodePublish({"office/call", CallMessageJson(message), 1, false, false, packetId, false}), 1);
  };
  incoming("B-1", "02079460018", "Their Name", 1);     // this desk knows it: its own name wins
  incoming("B-2", "07700900123", "Their Name", 2);     // only the message knows it
  // U+202E turns the direction of the text after it, so a name with it could show as something
  // else.
  incoming("B-3", "07700900124", "Bad\u202eName", 3);  // a name that is refused: the number alone
  // A notice has the name on its first line and the number below; without a name the number stands
  // alone, with no empty line before it.
  EXPECT_EQ(notifier.texts, (std::vector<std::wstring>{L"Own Name\n02079460018", L"Own Name\n02079460018",
                                                       L"Their Name\n07700900123", L"07700900124"}));
}

}  // namespace
}  // namespace qv590::logger
