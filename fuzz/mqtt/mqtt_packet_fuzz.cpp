// The broker's bytes, cut into chunks the fuzzer chooses, through the packet reader and every decoder, and
// through a connected client. Whatever comes, nothing may crash, and what decodes must encode back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mqtt/client.h"
#include "mqtt/packet.h"

namespace {

using namespace qv590::mqtt;

struct NullTransport : Transport {
  void Open() override {}
  void Send(std::string_view) override {}
  void Close() override {}
};
struct NullListener : ClientListener {
  void OnConnected() override {}
  void OnMessage(const std::string&, const std::string&, bool) override {}
  void OnDelivered(std::uint64_t) override {}
};

void Check(bool condition) {
  if (!condition) std::abort();
}

// Each decoder gets the packet whatever its type, so each must also cope with types that are not
// its own. Only a PUBLISH with its whole payload is encoded and read again, as a cut one no longer
// holds all that was sent.
void DecodeEveryWay(const RawPacket& packet) {
  if (const auto publish = DecodePublish(packet); publish && !publish->payloadCut) {
    RawPacket again;
    PacketReader reader;
    reader.Append(EncodePublish(*publish));
    Check(reader.Next(again) == PacketReader::Result::Packet);
    const auto decoded = DecodePublish(again);
    Check(decoded && decoded->topic == publish->topic && decoded->payload == publish->payload &&
          decoded->packetId == publish->packetId && decoded->qos == publish->qos);
  }
  DecodeConnack(packet);
  DecodePuback(packet);
  DecodeSuback(packet);
  IsPingresp(packet);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // From 1 to 64: a first byte of 63 gives 64, and 64 gives 1 again. It is never 0, which would
  // keep the loops below from advancing.
  const std::size_t chunk = 1 + data[0] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  PacketReader reader(64);  // a small limit, so cut packets are common
  RawPacket packet;
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    reader.Append(bytes.substr(at, chunk));
    PacketReader::Result result;
    // One chunk may complete several packets or none, so the reader is drained before the next
    // chunk goes in.
    while ((result = reader.Next(packet)) == PacketReader::Result::Packet) {
      Check(packet.body.size() <= 64);
      DecodeEveryWay(packet);
    }
    if (result == PacketReader::Result::Malformed) break;
  }

  NullTransport transport;
  NullListener listener;
  ClientOptions options;
  options.subscriptions = {"q/call"};
  Client client(options, transport, listener);
  client.Start(0);
  client.OnOpened(0);
  // A CONNACK with return code 0, so the fuzzed bytes meet a client past its handshake. The braces
  // keep the two zero bytes, where a string literal would end at the first.
  client.OnReceived(std::string{0x20, 0x02, 0x00, 0x00}, 0);
  client.Publish("q/call", "x", 1, false, 1);
  // The offset doubles as the clock, so time never runs backwards between chunks.
  for (std::size_t at = 0; at < bytes.size(); at += chunk) client.OnReceived(bytes.substr(at, chunk), at);
  client.OnTimer(1000000);
  return 0;
}
