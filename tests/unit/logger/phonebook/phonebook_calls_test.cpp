// The phonebook behind the logger and the desk link, as Ringbook puts them together: a number with no
// canonical form (an unclosed parenthesis where the trunk prefix is empty) leaves its call, from the box or from
// another desk, logged, shown, published and opened like any other, and the calls after it named.
#include <gtest/gtest.h>

#include <atomic>

#include "logger/core/caller_logger.h"
#include "logger/desk/call_message.h"
#include "logger/desk/desk_link.h"
#include "logger/phonebook/phonebook.h"
#include "tests/support/logger/fake_caller_id_device.h"
#include "tests/support/logger/fake_logger_view.h"
#include "tests/support/logger/posix_logger_platform.h"
#include "tests/support/logger/posix_outbox_file.h"
#include "tests/unit/logger/phonebook/within_seconds.h"
#include "tests/unit/mqtt/fake_transport.h"

namespace qv590::phonebook {
namespace {

using logger::LoggerField;

constexpr logger::LocalTime kTime{2026, 12, 15, 9, 30, 5};

// The directory Ringbook's window gives the logger, over one phonebook.
class BookDirectory : public logger::CallDirectory {
 public:
  // Keeps a reference, so the phonebook has to outlive the directory.
  explicit BookDirectory(const Phonebook& book) : book_(book) {}
  // The phonebook answers with an optional; the logger's interface knows "no name" as an empty
  // string.
  std::string NameFor(std::string_view number) override {
    const auto name = book_.Find(number);
    return name ? std::string(*name) : std::string();
  }
  // Uses the phonebook's own rules, so the form put in a web address agrees with the one names are
  // found by.
  std::string E164For(std::string_view number) override { return E164(Canonical(number, book_.rules())); }

 private:
  const Phonebook& book_;
};

logger::MqttSettings DeskSettings() {
  logger::MqttSettings settings;
  settings.host = "127.0.0.1";
  settings.topic = "office";
  settings.desk = "A";
  settings.subscribe = true;
  return settings;
}

// Joins both ways a call can come. A box event goes through the logger to the link and out on the
// transport; a message from another desk enters through the link, which calls this fixture as its
// sink, and is passed on to the logger.
class PhonebookCalls : public ::testing::Test, public logger::DeskLinkSink {
 protected:
  PhonebookCalls() {
    std::atomic<const char*> doing{"loading the phonebook"};
    // Loading is timed as well, because the book itself holds two numbers with an unclosed
    // parenthesis and its trunk prefix is empty.
    testing::WithinSeconds(10, doing, [&] {
      book.Add({{"Unclosed", {"+1 (555"}}, {"Known", {"(202) 555-0142", "+39(06"}}});
      book.Index();
    });
    platform.now = kTime;
    url.Save(L"http://crm/pop?n={number}&e={number_e164}&w={name}");
    logger.SetOffice({settings.desk, true, &directory, nullptr, {&link}});
    // Start, the opened transport and the broker's acknowledgement, in this order, bring the
    // session up before a test begins. Taking the packets afterwards discards those of the
    // handshake, so that Published sees just what the test causes.
    link.Start(0);
    link.MqttClient().OnOpened(0);
    link.MqttClient().OnReceived(qv590::testing::Connack(), 0);
    transport.TakePackets();
  }

  void OnReceivedCall(const logger::ReceivedCall& call) override { logger.LogCallFromElsewhere(call); }

  // The call messages this desk published since the last look.
  std::vector<logger::CallMessage> Published() {
    // TakePackets empties the transport, so a second look does not return the same calls. Packets
    // that are not a publish on the call topic are skipped, while a call message that cannot be
    // parsed fails the test.
    std::vector<logger::CallMessage> calls;
    for (const mqtt::RawPacket& packet : transport.TakePackets()) {
      const auto publish = mqtt::DecodePublish(packet);
      if (!publish || publish->topic != "office/call") continue;
      const auto call = logger::ParseCallMessage(publish->payload);
      EXPECT_TRUE(call) << publish->payload;
      if (call) calls.push_back(*call);
    }
    return calls;
  }

  // Members are built in the order they stand, and several take references to earlier ones: the
  // directory to the book, the logger to device, platform, view and url. Keep each below what it
  // uses.
  Phonebook book{NumberRules{"1", "", "011"}};
  BookDirectory directory{book};
  logger::MqttSettings settings = DeskSettings();
  qv590::testing::FakeTransport transport;
  qv590::testing::PosixOutboxFile file;
  qv590::testing::TemporaryFolder folder;
  qv590::testing::PosixLoggerPlatform platform{folder.path()};
  qv590::testing::FakeLoggerView view;
  qv590::testing::FakeCallerIdDevice device;
  logger::UrlSetting url{platform};
  logger::CallerLogger logger{device, platform, view, url};
  logger::DeskLink link{settings, transport, file, (folder.path() / "mqtt-outbox").wstring(), *this};
};

TEST_F(PhonebookCalls, ABoxCallWithoutACanonicalFormIsLoggedPublishedAndOpenedWithoutAName) {
  std::atomic<const char*> doing{"a call from +1(555"};
  testing::WithinSeconds(10, doing, [&] {
    // "+39(06" is in the book under "Known" and still finds no name, because without a canonical
    // form there is nothing to match. "2025550142" gets the calling code 1 and meets "(202)
    // 555-0142" as 12025550142. In the addresses the plus and the parenthesis are percent-encoded,
    // and "e" stays empty where there is no canonical form.
    const struct {
      int line;  // 0-based, as the box counts
      const char* number;
      const char* name;
      const wchar_t* address;
    } calls[] = {
        {0, "+1(555", "", L"http://crm/pop?n=%2B1%28555&e=&w="},
        {1, "+39(06", "", L"http://crm/pop?n=%2B39%2806&e=&w="},
        {2, "2025550142", "Known", L"http://crm/pop?n=2025550142&e=%2B12025550142&w=Known"},
    };
    for (const auto& call : calls) {
      SCOPED_TRACE(call.number);
      device.numberBytes.at(static_cast<std::size_t>(call.line)) = call.number;
      logger.OnDeviceEvent(DeviceEvent{call.line, EVT_CALLER_ID, 0});
      // Widens character by character, which is enough for the ASCII numbers used here.
      EXPECT_EQ(view.FieldText(LoggerField::CallerId), std::wstring(call.number, call.number + strlen(call.number)));
      const auto published = Published();
      ASSERT_EQ(published.size(), 1u);
      EXPECT_EQ(published[0].number, call.number);
      EXPECT_EQ(published[0].name, call.name);
      ASSERT_FALSE(platform.openedAddresses.empty());
      EXPECT_EQ(platform.openedAddresses.back(), call.address);
    }
    // The two calls without a canonical form count like the third.
    EXPECT_EQ(logger.CallCounter(), 3);
  });
}

TEST_F(PhonebookCalls, ACallFromAnotherDeskWithoutACanonicalFormIsLoggedAndTheNextOneNamed) {
  std::atomic<const char*> doing{"a call from another desk"};
  testing::WithinSeconds(10, doing, [&] {
    const struct {
      const char* number;
      const char* messageName;
      const char* shownName;
    } calls[] = {
        {"+1 (555", "", ""},
        {"+1 (555", "Theirs", "Theirs"},  // no name of this desk's own: the message's
        {"+1 202 555 0142", "Theirs", "Known"},
    };
    // Serves as the packet identifier, which MQTT does not allow to be 0, and as the counter in
    // the call's id. The desk, time and line are the same for all three calls, so this counter is
    // what keeps their ids apart.
    std::uint16_t packetId = 1;
    for (const auto& call : calls) {
      SCOPED_TRACE(call.number);
      const std::string calldate = "20261215093005";
      const std::string payload = logger::CallMessageJson(
          {logger::CallId("B", calldate, 2, packetId), "B", 2, call.number, calldate, "", call.messageName});
      // The increment comes after the payload was built from the old value. From here on packetId
      // - 1 is the number of calls sent so far: 1, 2, then 3.
      link.MqttClient().OnReceived(mqtt::EncodePublish({"office/call", payload, 1, false, false, packetId++, false}),
                                   1);
      EXPECT_EQ(logger.CallCounter(), packetId - 1);
      EXPECT_EQ(view.FieldText(LoggerField::CallerId), std::wstring(call.number, call.number + strlen(call.number)));
      ASSERT_EQ(platform.openedAddresses.size(), static_cast<std::size_t>(packetId - 1));
      const std::wstring name(call.shownName, call.shownName + strlen(call.shownName));
      // The name is the last part of the address template, so comparing the end is enough; for an
      // empty name it demands that nothing follows "w=".
      EXPECT_TRUE(platform.openedAddresses.back().ends_with(L"&w=" + name)) << platform.openedAddresses.back();
    }
    EXPECT_TRUE(Published().empty()) << "another desk's call is not published again";
  });
}

}  // namespace
}  // namespace qv590::phonebook
