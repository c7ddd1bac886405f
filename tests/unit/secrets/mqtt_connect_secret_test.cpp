// The password on its way to the broker: from the desk's settings and the client's options through CONNECT to the
// transport, on every connection, refused and accepted, leaves no freed block holding it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "logger/desk/desk_link.h"
#include "mqtt/client.h"
#include "tests/support/freed_secret_watch.h"
#include "tests/unit/mqtt/fake_transport.h"

namespace qv590::mqtt {
namespace {

using testing::Connack;
using testing::FreedSecretWatch;
using testing::Puback;
using testing::SecretKeepingTransport;

// Keeps counts only, so that the listener itself adds no copy of what the client passes to it.
struct QuietListener : ClientListener {
  void OnConnected() override { ++connected; }
  void OnMessage(const PublishPacket&, Millis) override { ++messages; }
  void OnDelivered(std::uint64_t) override { ++delivered; }
  int connected = 0;
  int messages = 0;
  int delivered = 0;
};

// Steps on by one byte after a match, so overlapping matches count too: "aa" is found twice in
// "aaa".
std::size_t Occurrences(const std::string& bytes, std::string_view what) {
  std::size_t count = 0;
  for (std::size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) ++count;
  return count;
}

// The scopes set the order of the checks: the client goes first, then the transport, which wipes
// its record, and the watch outlives both, so it sees what each of them frees.
TEST(ConnectSecret, NoFreedBlockHoldsThePasswordAfterConnectingRefusedAndAccepted) {
  struct Case {
    const char* what;
    std::string_view password;
    bool withWill;
    std::size_t clientIdLength;
  };
  const Case cases[] = {
      {"a long password", "Long-Broker-Password-0123456789-abcdefgh", false, 10},
      {"a short password, held inline", "pw-Q7x!", false, 10},
      {"a will and a long client id", "Will-And-Password-42", true, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FreedSecretWatch watch(c.password);
    {
      SecretKeepingTransport transport;  // outlives the client, as the program's window does
      QuietListener listener;
      {
        ClientOptions options;
        // The filler letters cannot form the password. In the last case the 200-byte id and the
        // 300-byte will push CONNECT past 500 bytes, so a buffer that grew while the packet was
        // built would have moved more than once.
        options.connect.clientId = std::string(c.clientIdLength, 'r');
        options.connect.username = "desk-user";
        options.connect.password = std::string(c.password);
        if (c.withWill) options.connect.will = Will{"q/desk/r/state", std::string(300, 'w'), 1, true};
        options.subscriptions = {"q/call"};
        // On the heap, so its copy of the password is where the watch looks.
        auto client = std::make_unique<Client>(std::move(options), transport, listener);
        // The options were moved in and are still in scope here, so a long password copied instead
        // of moved would show up as a second block.
        EXPECT_EQ(watch.LiveHolding(), 1u) << "the client's own copy";

        client->Start(0);
        client->OnOpened(0);
        ASSERT_FALSE(transport.sent.empty());
        EXPECT_EQ(static_cast<unsigned char>(transport.sent[0]), 0x10) << "CONNECT first";
        // This refusal is what makes the client send the password again: the timer at 1100 has to
        // open the second connection.
        client->OnReceived(Connack(4), 50);  // a wrong password: refused, tried again later
        client->OnTimer(1100);
        ASSERT_EQ(transport.opens, 2);
        client->OnOpened(1100);
        client->OnReceived(Connack(), 1110);
        ASSERT_TRUE(client->Connected());
        // 30 payloads of 500 bytes go through the client after the password did, so a buffer that
        // still held it and had to grow now would leave a copy behind.
        for (int i = 0; i < 30; ++i) client->Publish("q/call", std::string(500, 'c'), 1, false, 1);
        for (std::uint16_t id = 2; id < 12; ++id) client->OnReceived(Puback(id), 1120);
        client->OnClosed(2000);  // lost: a third connection
        client->OnTimer(4000);
        client->OnOpened(4000);
        client->OnReceived(Connack(), 4010);
        ASSERT_TRUE(client->Connected());
        client->Stop();
        // The refused, the accepted and the reopened connection each sent the password once.
        // OnConnected ran only twice, since the first CONNACK was a refusal.
        EXPECT_EQ(Occurrences(transport.sent, c.password), 3u) << "one CONNECT per connection";
        EXPECT_EQ(listener.connected, 2);
        EXPECT_GT(listener.delivered, 0);
      }
      EXPECT_EQ(watch.LiveHolding(), 1u) << "only the transport's record of what was sent";
    }
    EXPECT_EQ(watch.FreedHolding(), 0u) << "first one of " << watch.FirstFreedHoldingSize() << " bytes";
    EXPECT_EQ(watch.LiveHolding(), 0u);
    // Guards against an empty success: finding nothing counts only if the watch really looked at
    // freed blocks.
    EXPECT_GT(watch.FreedScanned(), 30u);
  }
}

// An outbox that is never on disk: this test makes no call.
struct NoOutboxFile : logger::OutboxFile {
  // Reports that nothing is stored, and the writes below claim success without keeping a byte, so
  // the link has neither old entries to load nor a failure to handle.
  std::optional<std::string> ReadAll(const std::wstring&) override { return std::nullopt; }
  bool Append(const std::wstring&, std::string_view) override { return true; }
  bool Replace(const std::wstring&, std::string_view) override { return true; }
  void Remove(const std::wstring&) override {}
};

struct QuietSink : logger::DeskLinkSink {
  void OnReceivedCall(const logger::ReceivedCall&) override {}
};

// The same check one level up, where the password enters through the desk's settings and the link
// builds the client itself. One connection is enough here, as the test above covers refusal and
// reconnecting.
TEST(ConnectSecret, TheDeskLinkKeepsOnlyTheClientsCopyAndLeavesNoneInAFreedBlock) {
  constexpr std::string_view kPassword = "Desk-Link-Password-0123456789";
  const FreedSecretWatch watch(kPassword);
  {
    SecretKeepingTransport transport;
    NoOutboxFile outboxFile;
    QuietSink sink;
    {
      logger::MqttSettings settings;
      settings.host = "127.0.0.1";
      settings.desk = "A";
      settings.subscribe = true;
      settings.username = "desk-a";
      settings.password = std::string(kPassword);
      auto link = std::make_unique<logger::DeskLink>(std::move(settings), transport, outboxFile, L"mqtt-outbox", sink);
      // At 29 characters the password does not fit inside a string, so each copy has its own heap
      // block. The settings moved from are still alive at this point: had the link copied the
      // password on its way to the client, the count would be 2.
      EXPECT_EQ(watch.LiveHolding(), 1u) << "the client's copy, and no other";
      link->Start(0);
      // The test plays the broker through the link's own client, so the CONNECT comes from the
      // options the link made.
      link->MqttClient().OnOpened(0);
      link->MqttClient().OnReceived(Connack(), 10);
      ASSERT_TRUE(link->MqttClient().Connected());
      link->Stop();
      EXPECT_EQ(Occurrences(transport.sent, kPassword), 1u);
    }
    EXPECT_EQ(watch.LiveHolding(), 1u) << "only the transport's record of what was sent";
  }
  // Checked after the transport is gone, so that the wiping of its record is covered as well.
  EXPECT_EQ(watch.FreedHolding(), 0u) << "first one of " << watch.FirstFreedHoldingSize() << " bytes";
  EXPECT_EQ(watch.LiveHolding(), 0u);
}

}  // namespace
}  // namespace qv590::mqtt
